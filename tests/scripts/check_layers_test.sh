#!/usr/bin/env bash
# The layer check passes a tree whose includes run downward and fails one with an upward include (naming the
# file, the line and the folders) or with a folder it does not know.
set -u
check="$1"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$tree/src/platform" "$tree/src/vision" "$tree/src/ui"
echo '#pragma once' >"$tree/src/platform/a.h"
printf '#pragma once\n#include "platform/a.h"\n#include <vector>\n' >"$tree/src/vision/b.h"
printf '#pragma once\n#include "vision/b.h"\n' >"$tree/src/ui/c.h"
out=$("$check" "$tree/src") || fail "a downward tree was refused: $out"

printf '#pragma once\n#include "platform/a.h"\n  #  include "ui/c.h"\n' >"$tree/src/vision/b.h"
out=$("$check" "$tree/src") && fail "an upward include passed: $out"
grep -q "vision/b.h:3: 'vision' may not include 'ui/'" <<<"$out" || fail "the upward include is not named: $out"
grep -q "include cycle between folders: .*vision -> ui" <<<"$out" || fail "the cycle is not named: $out"

# The other spellings of an upward include: angle brackets, and a path through ../ (also from a subfolder).
mkdir -p "$tree/src/platform/engine"
for spelled in '<ui/c.h>' '"../ui/c.h"' '"./../ui/c.h"'; do
  printf '#pragma once\n#include %s\n' "$spelled" >"$tree/src/vision/b.h"
  out=$("$check" "$tree/src") && fail "the upward include $spelled passed: $out"
  grep -q "vision/b.h:2: 'vision' may not include 'ui/'" <<<"$out" || fail "$spelled is not named: $out"
done
printf '#pragma once\n#include "../../ui/c.h"\n' >"$tree/src/platform/engine/e.h"
out=$("$check" "$tree/src") && fail "an upward include through ../../ passed: $out"
grep -q "platform/engine/e.h:2: 'platform' may not include 'ui/'" <<<"$out" || fail "../../ is not named: $out"
# A ../ within the own folder, a third-party header in brackets and one outside src/ are no layer matter.
printf '#pragma once\n#include "../a.h"\n#include <box2d/box2d.h>\n#include "../../../x.h"\n' \
  >"$tree/src/platform/engine/e.h"
printf '#pragma once\n#include <platform/a.h>\n' >"$tree/src/vision/b.h"
out=$("$check" "$tree/src") || fail "downward and third-party includes were refused: $out"

printf '#pragma once\n' >"$tree/src/vision/b.h"
mkdir -p "$tree/src/extras" && echo '#pragma once' >"$tree/src/extras/d.h"
out=$("$check" "$tree/src") && fail "a folder outside the layer table passed: $out"
grep -q "folder 'extras' has no place" <<<"$out" || fail "the unknown folder is not named: $out"
echo "layer check: all cases behave"
