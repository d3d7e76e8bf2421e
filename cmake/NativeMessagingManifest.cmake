# Runs at install time (cmake --install, cpack): writes one native-messaging manifest naming the
# host under the install prefix and installs it, so DESTDIR and the install manifest see it.

function(larchwise_json_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

function(larchwise_write_native_messaging_manifest)
  cmake_parse_arguments(ARG "" "NAME;FOLDER;KEY;DESCRIPTION;HOST;STAGING" "ALLOWED" ${ARGN})
  set(prefix "${CMAKE_INSTALL_PREFIX}")
  if(ARG_FOLDER MATCHES "^/")
    # A system folder such as /etc/chromium: kept for /usr, moved under any other prefix.
    if(prefix STREQUAL "/usr")
      set(destination "${ARG_FOLDER}")
    else()
      set(destination "${prefix}${ARG_FOLDER}")
    endif()
  else()
    set(destination "${prefix}/${ARG_FOLDER}")
  endif()

  set(allowed "[]")
  set(index 0)
  foreach(item IN LISTS ARG_ALLOWED)
    larchwise_json_string(quoted "${item}")
    string(JSON allowed SET "${allowed}" ${index} "${quoted}")
    math(EXPR index "${index} + 1")
  endforeach()
  set(manifest "{}")
  foreach(pair "name;${ARG_NAME}" "description;${ARG_DESCRIPTION}" "path;${prefix}/${ARG_HOST}" "type;stdio")
    list(GET pair 0 key)
    list(GET pair 1 value)
    larchwise_json_string(quoted "${value}")
    string(JSON manifest SET "${manifest}" ${key} "${quoted}")
  endforeach()
  string(JSON manifest SET "${manifest}" ${ARG_KEY} "${allowed}")

  # The staging file is named after its folder, so two browsers' manifests of one name do not meet.
  string(MAKE_C_IDENTIFIER "${ARG_FOLDER}" staged_folder)
  set(staged "${ARG_STAGING}/${staged_folder}/${ARG_NAME}.json")
  file(WRITE "${staged}" "${manifest}\n")
  file(INSTALL DESTINATION "${destination}" TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    FILES "${staged}")
endfunction()
