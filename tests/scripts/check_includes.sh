#!/usr/bin/env bash
# scripts/check-includes against a small tree: it passes a tree that keeps the layer order and
# fails, naming the file and line, on an include that goes up a layer or across the game's folders.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

mkdir -p "$tree"/{engine,shell,app,game/flow,game/entities,game/movement}
cat >"$tree/CMakeLists.txt" <<'CMAKE'
add_subdirectory(engine)
add_subdirectory(shell)
add_subdirectory(game)
add_subdirectory(app)
add_subdirectory(tools)
CMAKE
cat >"$tree/game/CMakeLists.txt" <<'CMAKE'
brindle_library(game_flow game/flow shell engine)
brindle_library(game_entities game/entities game_flow game_movement engine)
brindle_library(game_movement game/movement game_entities engine)
CMAKE
echo '#include <vector>' >"$tree/engine/Core.h"
echo '#include "engine/Core.h"' >"$tree/shell/Entry.h"
printf '#include "game/flow/Master.h"\n#include "game/movement/Move.h"\n' >"$tree/game/entities/Entity.h"
echo '#include "game/entities/Entity.h"' >"$tree/game/movement/Move.h"
echo '#include "shell/Entry.h"' >"$tree/game/flow/Master.h"
echo '#include "game/entities/Entity.h"' >"$tree/app/Main.cpp"

fail() {
  echo "check_includes: $*" >&2
  exit 1
}

"$check" "$tree" >/dev/null || fail "a tree in layer order was refused"

echo '#include "shell/Entry.h"' >>"$tree/engine/Core.h"
echo '#include "game/entities/Entity.h"' >>"$tree/game/flow/Master.h"
if out=$("$check" "$tree" 2>/dev/null); then fail "upward includes passed"; fi
grep -q '^engine/Core.h:2: includes "shell/Entry.h": shell is above engine' <<<"$out" ||
  fail "the upward layer include is not named: $out"
grep -q '^game/flow/Master.h:2: includes "game/entities/Entity.h": game/flow does not use game/entities' <<<"$out" ||
  fail "the include across the game's folders is not named: $out"
[[ $(wc -l <<<"$out") -eq 2 ]] || fail "expected exactly two findings: $out"
echo "check_includes: ok"
