# Every outside library, looked up once for the whole build. The folders link
# the imported targets (Qt6::Widgets, PkgConfig::JACK, GTest::gtest, ...).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(OpenMP REQUIRED COMPONENTS CXX)
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET GLOBAL fluidsynth)
pkg_check_modules(RTMIDI REQUIRED IMPORTED_TARGET GLOBAL rtmidi)
pkg_check_modules(JACK REQUIRED IMPORTED_TARGET GLOBAL jack)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET GLOBAL alsa)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET GLOBAL sndfile)
pkg_check_modules(UCHARDET REQUIRED IMPORTED_TARGET GLOBAL uchardet)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET GLOBAL libebur128)
pkg_check_modules(AUBIO REQUIRED IMPORTED_TARGET GLOBAL aubio)

if(VYR_WITH_QT)
  find_package(Qt6 REQUIRED COMPONENTS Core Widgets Network)
  # Karaoke videos: FFmpeg's container and codec libraries.
  pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET GLOBAL libavformat libavcodec libswscale libswresample libavutil)
endif()

if(VYR_BUILD_TESTS)
  find_package(GTest REQUIRED)
  if(VYR_WITH_QT)
    find_package(Qt6 REQUIRED COMPONENTS Test)
    # The end-to-end test reads the karaoke window off the X server.
    find_package(X11 REQUIRED)
  endif()
endif()
