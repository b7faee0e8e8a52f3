# `cpack` in the build folder makes a Debian package that installs under /usr:
# the program, its plug-in and the offline synthesizer in lib/vyrplayer,
# vyrinfo, vyrplay, the desktop entry, the icon and the README.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vyrplayer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "vyrplayer maintainers <maintainers@vyrplayer.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Player for Standard MIDI Files and karaoke files")
set(CPACK_PACKAGE_DESCRIPTION "Plays Standard MIDI Files and karaoke (.kar) files in real time \
through FluidSynth with a General MIDI SoundFont, or through a MIDI port, and shows the lyrics \
of a karaoke song syllable by syllable. vyrplay plays in a terminal with the lyrics, \
and renders songs to WAV, FLAC or Ogg files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)

# The SoundFont is read at run time, never linked, so dpkg-shlibdeps cannot see
# it; it finds the libraries of the programs and the plug-in (Qt, FluidSynth,
# RtMidi, JACK, libsndfile, uchardet, FFmpeg). Without dpkg-shlibdeps they are listed by hand.
set(_vyr_soundfont "timgm6mb-soundfont | fluid-soundfont-gm")
find_program(VYR_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VYR_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_vyr_soundfont}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libqt6core6, libqt6gui6, libqt6widgets6, libqt6network6, \
libfluidsynth3, librtmidi6, libasound2, libjack-jackd2-0 | libjack0, libsndfile1, libuchardet0, \
libavformat59, libavcodec59, libswscale6, libswresample4, libavutil57, ${_vyr_soundfont}")
endif()

include(CPack)
