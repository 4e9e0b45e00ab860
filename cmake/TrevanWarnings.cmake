# Every target of ours gets the same warning set; the test build turns them into errors.
function(trevan_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Woverloaded-virtual)
  if(TREVAN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
