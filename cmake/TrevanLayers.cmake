# Each layer's headers are reached by their path from the top of the tree ("present/x11/Xcb.h"),
# but only by the targets that link the layer. A target's include directory is a folder of its
# own in the build tree holding a link to each header of the layer's folder, at that path: the
# source root itself is never on an include path, and a folder's headers do not bring its
# subfolders' along, so a header of a layer a target does not link (a subfolder's included by
# its parent, say) is not found and fails to build.

# trevan_layer_includes(TARGET SCOPE [FOLDER]): gives TARGET the layer in FOLDER (default: the
# current source folder), PUBLIC for libraries whose headers others include, PRIVATE otherwise.
function(trevan_layer_includes target scope)
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 2)
    set(folder ${ARGV2})
  endif()
  file(RELATIVE_PATH layer ${PROJECT_SOURCE_DIR} ${folder})
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  # Links to headers since moved or removed must not linger.
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${layer})
  file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${layer}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
