# Each layer sees only its own directory and the layers below: a target's
# include root holds a link to its own directory alone, and the roots of
# the layers below come with the libraries it links. An include upward
# (platform -> applib -> the programs) does not compile.
function(layer_include_root target visibility dir)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${dir})
  get_filename_component(parent ${root}/${dir} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(REMOVE ${root}/${dir})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${root}/${dir} SYMBOLIC)
  target_include_directories(${target} ${visibility} ${root})
endfunction()

# The same for a target that owns only some entries of its directory (the
# stand-in PC's core, beside the two machines in the same folder): its
# root links those entries alone, so that the machines stay out of sight
# of whatever links only the core.
function(layer_include_entries target visibility dir)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${target})
  file(MAKE_DIRECTORY ${root}/${dir})
  file(GLOB stale LIST_DIRECTORIES true ${root}/${dir}/*)
  foreach(entry ${stale})
    file(REMOVE ${entry})
  endforeach()
  foreach(entry ${ARGN})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir}/${entry} ${root}/${dir}/${entry} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${visibility} ${root})
endfunction()
