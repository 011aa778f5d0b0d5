#!/bin/sh
# Runs a test program; when the test filter selects a "Window" suite, under a private virtual X
# server, since those tests open windows and need keyboard focus. Listing the tests needs no
# display. Used by ctest for EditorControlsTests.
window=no
for arg in "$@"; do
    case "$arg" in
        --gtest_list_tests) exec "$@" ;;
        --gtest_filter=Window*) window=yes ;;
    esac
done
if [ "$window" = yes ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$@"
fi
exec "$@"
