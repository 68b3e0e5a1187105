# Installed, the program's bundle is <prefix>/lib/ombrino (bin/, lib/,
# Info.plist, Resources/, PlugIns/), started as <prefix>/bin/ombrino; the
# desktop entry, its icon and the MIME type of MIDI files go where desktops
# look. Everything installed finds what it links inside the bundle: no run
# path reaches the build tree.
include(GNUInstallDirs)
set(bundle ${CMAKE_INSTALL_LIBDIR}/ombrino)

# The project's shared libraries the program and its plug-ins stand on,
# however deep, and the deliverable libraries that are found by class name
# at run time rather than linked.
get_property(plugins GLOBAL PROPERTY TQ_PROGRAM_PLUGINS)
set(todo OmbrinoAppCore Figurel Gestura)
foreach(plugin IN LISTS plugins)
  string(REGEX REPLACE "\\..*" "" name ${plugin})
  list(APPEND todo ${name}_bundle)
endforeach()
set(libraries)
set(seen)
while(todo)
  list(POP_FRONT todo item)
  if(NOT TARGET ${item} OR item IN_LIST seen)
    continue()
  endif()
  list(APPEND seen ${item})
  get_target_property(imported ${item} IMPORTED)
  if(imported)
    continue()
  endif()
  get_target_property(type ${item} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    list(APPEND libraries ${item})
  endif()
  get_target_property(links ${item} LINK_LIBRARIES)
  if(links)
    list(APPEND todo ${links})
  endif()
endwhile()

set_target_properties(OmbrinoApp PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
set_target_properties(${libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS OmbrinoApp RUNTIME DESTINATION ${bundle}/bin)
install(TARGETS ${libraries} LIBRARY DESTINATION ${bundle}/lib)
install(FILES ${CMAKE_SOURCE_DIR}/Application/Info.plist DESTINATION ${bundle})
install(DIRECTORY ${TQ_STAGE}/Resources DESTINATION ${bundle})
# Each plug-in: its Info.plist and resources, and its code, which finds the
# libraries four folders up (PlugIns/Name.ext/Contents/Linux).
foreach(plugin IN LISTS plugins)
  string(REGEX REPLACE "\\..*" "" name ${plugin})
  set(contents ${bundle}/PlugIns/${plugin}/Contents)
  set_target_properties(${name}_bundle PROPERTIES INSTALL_RPATH "$ORIGIN/../../../../lib")
  install(TARGETS ${name}_bundle LIBRARY DESTINATION ${contents}/Linux)
  install(FILES ${TQ_PLUGINS_DIR}/${plugin}/Contents/Info.plist DESTINATION ${contents})
  install(DIRECTORY ${TQ_PLUGINS_DIR}/${plugin}/Contents/Resources DESTINATION ${contents})
endforeach()
install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK ../${bundle}/bin/OmbrinoApp
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ombrino\" SYMBOLIC)")

set(desktop ${CMAKE_SOURCE_DIR}/Application/desktop)
install(FILES ${desktop}/ombrino.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop}/ombrino-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME ombrino.xml)
set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${desktop}/ombrino.svg DESTINATION ${icons}/scalable/apps)
foreach(size 48 256)
  install(FILES ${desktop}/ombrino-${size}.png DESTINATION ${icons}/${size}x${size}/apps
    RENAME ombrino.png)
endforeach()
# The desktop's caches learn of them, when their tools are there.
install(CODE "if(NOT \"\$ENV{DESTDIR}\")
  set(share \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR})
  foreach(tool update-mime-database update-desktop-database gtk-update-icon-cache)
    find_program(found_\${tool} \${tool})
    if(found_\${tool})
      if(tool STREQUAL update-mime-database)
        execute_process(COMMAND \${found_\${tool}} \${share}/mime)
      elseif(tool STREQUAL update-desktop-database)
        execute_process(COMMAND \${found_\${tool}} \${share}/applications)
      else()
        execute_process(COMMAND \${found_\${tool}} -q -t \${share}/icons/hicolor)
      endif()
    endif()
  endforeach()
endif()")
