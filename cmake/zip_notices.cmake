# Run by CPack once the zip's files are staged and before the zip is made:
# the zip is made only when its NOTICE.txt carries the notice of every
# runtime part that the .exe's link map names (packaging/exe_notices.py
# says which part lacks what).
file(GLOB_RECURSE notices "${CPACK_TEMPORARY_DIRECTORY}/NOTICE.txt")
if(NOT notices)
  message(FATAL_ERROR "no NOTICE.txt is staged for the zip")
endif()
if(NOT CPACK_TARNWICK_PYTHON3)
  message(FATAL_ERROR "python3 is needed to check NOTICE.txt against the link map; no zip is made")
endif()
execute_process(COMMAND "${CPACK_TARNWICK_PYTHON3}" "${CPACK_TARNWICK_NOTICE_CHECK}"
                        "${CPACK_TARNWICK_LINK_MAP}" ${notices}
                RESULT_VARIABLE failed OUTPUT_VARIABLE lacking ERROR_VARIABLE lacking)
if(failed)
  message(FATAL_ERROR "NOTICE.txt does not cover what tarnwick.exe links in; no zip is made:\n"
                      "${lacking}")
endif()
