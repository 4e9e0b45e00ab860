# Each layer's headers are reached as "layer/File.h", but only by the targets that link the
# layer. A target's include directory is a folder of its own in the build tree holding one link,
# named after the layer, to the layer's source folder: the source root itself is never on an
# include path, so a header of a layer a target does not link is not found and fails to build.

# trevan_layer_includes(TARGET SCOPE [FOLDER]): gives TARGET the layer in FOLDER (default: the
# current source folder), PUBLIC for libraries whose headers others include, PRIVATE otherwise.
function(trevan_layer_includes target scope)
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 2)
    set(folder ${ARGV2})
  endif()
  get_filename_component(layer ${folder} NAME)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${folder} ${root}/${layer} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
endfunction()
