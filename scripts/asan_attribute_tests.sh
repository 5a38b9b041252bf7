#!/usr/bin/env bash
# Runs the attribute panel's record writer, observer and undo tests once under AddressSanitizer and UBSan, in a
# build directory of its own. Refused writes must touch no byte outside the record, accepted ones only their field;
# motion pages rebuilt from a module's own delete button and effect rows rebuilt on every refresh must touch no
# deleted module or row.
# Usage: scripts/asan_attribute_tests.sh [build-dir]   (default: build-asan next to the sources)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=sanitizer.sh
. "$here/sanitizer.sh"
build=${1:-$(dirname "$here")/build-asan}
address_sanitizer_build "$build" tst_data_changer tst_attribute_observers tst_undo_commands tst_motionattribute \
  tst_effectparameters tst_audioeffects tst_audioattribute tst_equaliser cb_install_folder
"$build/tests/attributes/tst_data_changer"
"$build/tests/attributes/tst_attribute_observers"
"$build/tests/attributes/tst_undo_commands"
"$build/tests/attributes/tst_motionattribute"
"$build/tests/attributes/tst_effectparameters"
# Preset curves shorter than the equaliser's ten bands, read, shown and dragged.
"$build/tests/attributes/tst_audioeffects"
"$build/tests/attributes/tst_audioattribute"
"$build/tests/attributes/tst_equaliser"
echo "AddressSanitizer: attribute writer, observer, undo, motion, effect parameter, audio and equaliser tests clean"
