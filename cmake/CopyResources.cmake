# Copies the hand-written installation data into the installation folder. file(COPY) keeps time stamps and skips
# files that are already up to date, so a build with nothing new touches nothing.
# Usage: cmake -DSRC=<resources> -DDST=<installation folder> -P CopyResources.cmake
file(MAKE_DIRECTORY ${DST})
file(GLOB entries RELATIVE ${SRC} ${SRC}/*)
# The skin's style and manifest are inputs of the skin generator, not installation data.
list(REMOVE_ITEM entries skin)
foreach(entry IN LISTS entries)
  file(COPY ${SRC}/${entry} DESTINATION ${DST})
endforeach()
# The recorder reads its own copy of the format catalogue.
file(COPY ${SRC}/profile/profiles_win.plist DESTINATION ${DST}/recorder_res/profile)
