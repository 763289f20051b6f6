cmake_minimum_required(VERSION 3.18)
# Include check of the layer order, run by the build before anything compiles:
#   cmake -DSOURCE_DIR=<repo> -DLAYERS=<table> -DSTAMP=<file> -P tools/checklayers.cmake
# The table has one line per layer folder, "folder=folder,lower,..." with the
# folders its sources may include (its own and those of the layers below it),
# as CMakeLists.txt derives them from the libraries each layer links. Every
# project include must name a header by its path from the repository top; a
# source outside every layer folder, a relative path or an include of a
# higher or unrelated layer fails the check, and so the build.
file(STRINGS ${LAYERS} rows)
set(folders "")
foreach(row ${rows})
  string(REPLACE "=" ";" parts "${row}")
  list(GET parts 0 dir)
  list(GET parts 1 allowed)
  string(REPLACE "," ";" allowed "${allowed}")
  set(allowed_${dir} "${allowed}")
  list(APPEND folders ${dir})
endforeach()

set(tops "")
foreach(dir ${folders})
  string(REGEX REPLACE "/.*" "" top "${dir}")
  list(APPEND tops ${top})
endforeach()
list(REMOVE_DUPLICATES tops)

set(errors "")
foreach(top ${tops})
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${top}/*.h ${SOURCE_DIR}/${top}/*.cpp)
  foreach(f ${files})
    get_filename_component(dir ${f} DIRECTORY)
    if(NOT dir IN_LIST folders)
      list(APPEND errors "${f}: its folder ${dir} is no layer of CMakeLists.txt")
      continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${f} incs REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(inc ${incs})
      if(inc MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
        set(path ${CMAKE_MATCH_1})
      elseif(inc MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>")
        set(path ${CMAKE_MATCH_1})
        string(REGEX REPLACE "/.*" "" first "${path}")
        if(NOT path MATCHES "/" OR NOT first IN_LIST tops)
          continue()  # a system header
        endif()
      else()
        continue()
      endif()
      get_filename_component(incdir ${path} DIRECTORY)
      if(path MATCHES "(^|/)\\.\\.?/" OR NOT incdir IN_LIST folders)
        list(APPEND errors "${f}: includes ${path}: name a header by its path from the repository top")
      elseif(NOT incdir IN_LIST allowed_${dir})
        list(APPEND errors "${f}: includes ${path}, but ${incdir} is no layer below ${dir}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(errors)
  list(JOIN errors "\n  " text)
  message(FATAL_ERROR "Includes against the layer order (README, Layout):\n  ${text}")
endif()
file(WRITE ${STAMP} "")
