#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan and UBSan) in build-fuzz/ and runs
# each for SECONDS seconds on a corpus seeded from the shipped resources.
#
#   scripts/fuzz.sh SECONDS [TARGET...]     default: every target, one after another
#
# A crash leaves its input in build-fuzz/findings/<target>/ and fails the run.
# The corpus (build-fuzz/corpus/<target>) grows from run to run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(template_fuzzer pointer_script_fuzzer prefs_fuzzer cross_ads_fuzzer replay_fuzzer
           remote_config_fuzzer push_message_fuzzer event_outbox_fuzzer service_settings_fuzzer
           http_answer_fuzzer)
fi
build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-$(nproc)}

./scripts/bootstrap.sh
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DINKWAY_FUZZ=ON -DINKWAY_TESTS=OFF -DINKWAY_BENCH=OFF >"$build/configure.log" ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# Seeds: what the game ships, so the fuzzer starts from inputs it accepts.
seed() {
  local target=$1 dir=$build/corpus/$1
  mkdir -p "$dir"
  case $target in
    template_fuzzer)
      find resources -name '*.json' -exec cp -n {} "$dir/" \;
      cp -n fuzz/seeds/template/*.json "$dir/" ;;
    pointer_script_fuzzer) cp -n fuzz/seeds/pointer_script/*.json "$dir/" ;;
    cross_ads_fuzzer) cp -n fuzz/seeds/cross_ads/* "$dir/" ;;
    replay_fuzzer) cp -n fuzz/seeds/replay/*.json fuzz/seeds/pointer_script/*.json "$dir/" ;;
    remote_config_fuzzer | push_message_fuzzer | http_answer_fuzzer)
      cp -n "fuzz/seeds/${target%_fuzzer}"/* "$dir/" ;;
    service_settings_fuzzer) cp -n resources/Settings/services.json "$dir/" ;;
    event_outbox_fuzzer)
      if [ ! -e "$dir/seed.sqlite3" ]; then
        sqlite3 "$dir/seed.sqlite3" \
          "CREATE TABLE queue(seq INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT UNIQUE NOT NULL,
             kind TEXT NOT NULL, payload TEXT NOT NULL, created_ms INTEGER NOT NULL);
           INSERT INTO queue(uid, kind, payload, created_ms) VALUES
             ('0123456789abcdef0123456789abcdef','analytics','LevelLoaded_07',1700000000000),
             ('fedcba9876543210fedcba9876543210','attribution','k3v9qa',9223372036854775807),
             ('00000000000000000000000000000000','push_token','x',-1);"
      fi ;;
    prefs_fuzzer)
      if [ ! -e "$dir/seed.sqlite3" ]; then
        sqlite3 "$dir/seed.sqlite3" \
          "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);
           INSERT INTO prefs VALUES('CurrentLevelKey','int',3),('NumberOfCoinKey','int',2147483647),
             ('SoundKey','float',0.5),('Name','string','ink'),('Odd','int','text'),
             ('Big','float',1e300),('Blob','string',x'00ff');"
      fi ;;
  esac
}

export INKWAY_RESOURCES=$PWD/resources
status=0
for target in "${targets[@]}"; do
  seed "$target"
  findings=$build/findings/$target
  mkdir -p "$findings"
  log=$build/$target.log
  echo "fuzz: $target for ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
      -max_len=65536 -artifact_prefix="$findings/" -print_final_stats=1 \
      "$build/corpus/$target" >"$log" 2>&1; then
    status=1
    echo "fuzz: $target FAILED (see $log and $findings/)"
    tail -40 "$log"
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  echo "fuzz: $target ran $runs inputs"
done
exit $status
