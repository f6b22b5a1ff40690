# The browser build (emcmake cmake, driven by scripts/web-build). The libraries come from the prefix that
# scripts/web-build fills from Debian's source packages (JUGGLE_WEB_PREFIX); the header-only ones and OpenAL
# Soft's headers are copied there too, so nothing of the host's /usr/include is seen. Every imported name the
# native build gets from find_package is defined here with the same name, so the rest of CMakeLists.txt is
# the same for both builds.
if(NOT JUGGLE_WEB_PREFIX)
  message(FATAL_ERROR "The browser build needs -DJUGGLE_WEB_PREFIX=DIR (the libraries scripts/web-build makes)")
endif()
set(P ${JUGGLE_WEB_PREFIX})
foreach(f lib/libSDL2.a lib/libSDL2_ttf.a lib/libSDL2_image.a lib/libfreetype.a lib/libz.a lib/libbox2d.a
          lib/libsqlite3.a include/sqlite3.h include/AL/alext.h include/nlohmann/json.hpp include/eigen3/Eigen/Core)
  if(NOT EXISTS ${P}/${f})
    message(FATAL_ERROR "The browser build's prefix ${P} lacks ${f}: run scripts/web-build (it builds it)")
  endif()
endforeach()

function(juggle_web_lib name)
  cmake_parse_arguments(W "" "" "LIBS;INCLUDES;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED)
  set(libs "")
  foreach(l ${W_LIBS})
    list(APPEND libs ${P}/lib/${l})
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${W_INCLUDES}"
                                           INTERFACE_LINK_LIBRARIES "${libs};${W_LINK}")
endfunction()

juggle_web_lib(SDL2::SDL2 LIBS libSDL2.a INCLUDES ${P}/include/SDL2 ${P}/include
  LINK "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['$autoResumeAudioContext','$dynCall']")
juggle_web_lib(SDL2_image::SDL2_image LIBS libSDL2_image.a INCLUDES ${P}/include/SDL2 LINK SDL2::SDL2)
juggle_web_lib(SDL2_ttf::SDL2_ttf LIBS libSDL2_ttf.a libfreetype.a libz.a INCLUDES ${P}/include/SDL2 LINK SDL2::SDL2)
juggle_web_lib(OpenAL::OpenAL INCLUDES ${P}/include LINK -lopenal)
juggle_web_lib(box2d::box2d LIBS libbox2d.a INCLUDES ${P}/include)
juggle_web_lib(SQLite::SQLite3 LIBS libsqlite3.a INCLUDES ${P}/include)
juggle_web_lib(Eigen3::Eigen INCLUDES ${P}/include/eigen3)
juggle_web_lib(nlohmann_json::nlohmann_json INCLUDES ${P}/include)
juggle_web_lib(Threads::Threads)

# emscripten 3.1.6's C++ library lacks <coroutine>, the floating-point to_chars/from_chars and execinfo.h:
# small stand-ins, searched before the system headers. Coroutines need tail calls.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/src/platform/web/compat)
add_compile_options(-mtail-call -fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-mtail-call -fexceptions)
set(JUGGLE_HAVE_VIDEOIO OFF)
# The one font the game draws its texts with (fonts-dejavu-core), shipped inside the page's data.
set(JUGGLE_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
if(NOT EXISTS ${JUGGLE_WEB_FONT})
  message(FATAL_ERROR "${JUGGLE_WEB_FONT} is missing: install fonts-dejavu-core")
endif()

# The page: the game as juggle.js + juggle.wasm, its shipped data in juggle.data, and the page's own files.
function(juggle_web_page)
  set(web ${CMAKE_SOURCE_DIR}/src/platform/web)
  set_target_properties(juggle PROPERTIES SUFFIX ".js")
  target_link_options(juggle PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB -sEXIT_RUNTIME=1
    -sENVIRONMENT=web,worker,node -sMODULARIZE=0 -sFORCE_FILESYSTEM=1 -lidbfs.js -lnodefs.js
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','ENV','callMain','ccall']"
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
    "SHELL:--js-library ${web}/juggle_lib.js"
    "SHELL:--pre-js ${web}/pre.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data/streaming@/game/data/streaming"
    "SHELL:--preload-file ${JUGGLE_WEB_FONT}@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
  set_property(TARGET juggle APPEND PROPERTY LINK_DEPENDS ${web}/juggle_lib.js ${web}/pre.js
               ${JUGGLE_WEB_FONT})
  foreach(f index.html manifest.webmanifest)
    configure_file(${web}/page/${f} ${CMAKE_BINARY_DIR}/${f} COPYONLY)
  endforeach()
endfunction()
