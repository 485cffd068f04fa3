# tolvik.exe's sections start at page-aligned offsets in the file, so that
# the loader can map the image from the file; with a smaller file alignment
# Wine reads the whole image, debug sections included, into private memory.
function(read_le offset bytes out)
  file(READ "${EXE}" hex OFFSET ${offset} LIMIT ${bytes} HEX)
  set(value 0)
  foreach(i RANGE ${bytes})
    if(i EQUAL bytes)
      break()
    endif()
    math(EXPR at "(${bytes} - 1 - ${i}) * 2")
    string(SUBSTRING "${hex}" ${at} 2 byte)
    math(EXPR value "${value} * 256 + 0x${byte}")
  endforeach()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

read_le(60 4 pe_header)
math(EXPR optional_header "${pe_header} + 24")
math(EXPR at "${optional_header} + 32")
read_le(${at} 4 section_alignment)
math(EXPR at "${optional_header} + 36")
read_le(${at} 4 file_alignment)
math(EXPR rest "${file_alignment} % 4096")
if(NOT rest EQUAL 0 OR file_alignment GREATER section_alignment)
  message(FATAL_ERROR "${EXE}: file alignment ${file_alignment}, section alignment ${section_alignment}; "
                      "the sections must start at page-aligned file offsets")
endif()
message(STATUS "file alignment ${file_alignment}, section alignment ${section_alignment}")
