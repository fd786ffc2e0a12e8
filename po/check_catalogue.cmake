# The Japanese catalogue is complete: every message of the sources (xgettext's template, made
# now) has a Japanese text that is neither empty nor fuzzy, none is left over from an old
# message, and msgfmt --check takes it.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -P check_catalogue.cmake
include(${CMAKE_CURRENT_LIST_DIR}/sources.cmake)
set(po ${SOURCE_DIR}/po/ja.po)
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND xgettext ${zav_xgettext_options} -o ${WORK_DIR}/zav.pot ${zav_message_sources}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "xgettext failed")
endif()
execute_process(COMMAND msgmerge --quiet --no-fuzzy-matching -o ${WORK_DIR}/merged.po ${po} ${WORK_DIR}/zav.pot
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "msgmerge failed")
endif()
foreach(kind untranslated only-fuzzy only-obsolete)
  execute_process(COMMAND msgattrib --${kind} --no-wrap ${WORK_DIR}/merged.po
                  OUTPUT_VARIABLE found RESULT_VARIABLE failed)
  string(REGEX MATCHALL "\nmsgid \"[^\n]+" messages "\n${found}")
  string(REGEX MATCHALL "\n#~ msgid \"[^\n]+" obsolete "\n${found}")
  if(failed OR messages OR obsolete)
    message(SEND_ERROR "po/ja.po, ${kind}:${messages}${obsolete}")
  endif()
endforeach()
execute_process(COMMAND msgfmt --check --statistics -o /dev/null ${po}
                ERROR_VARIABLE statistics RESULT_VARIABLE failed)
message(STATUS "${statistics}")
if(failed OR statistics MATCHES "fuzzy|untranslated")
  message(FATAL_ERROR "po/ja.po: ${statistics}")
endif()
