#!/usr/bin/env bash
# Builds and runs every benchmark; prints one line per figure. Each comparison runs both sides in
# the same run. Sizes can be set: DOWNLOAD_MIB, UNPACK_MIB, UNPACK_FILES, INSTALL_MIB, IDLE_SECONDS.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" curl unzip xdotool nginx-light
"$root/scripts/build.sh" -DMIRELUND_BENCHMARKS=ON -DMIRELUND_TESTS=ON -DMIRELUND_PACKAGE_WITHOUT_STORE_KEY=ON > /dev/null
bench="$root/build/bench"
xvfb-run -a "$bench/catalogue_bench"
"$bench/download_bench" "${DOWNLOAD_MIB:-512}"
"$bench/unpack_bench" "${UNPACK_MIB:-256}" "${UNPACK_FILES:-4000}"
"$bench/install_bench" "${INSTALL_MIB:-256}"
"$bench/polling_bench"
# The model's operations in random order and timing, longer than the test command runs them.
for seed in 1 2 3; do
    MIRELUND_STRESS_SEED=$seed MIRELUND_STRESS_STEPS=${STRESS_STEPS:-2000} xvfb-run -a "$root/build/tests/mirelund_tests" \
        --gtest_filter='StoreModel.InstallsCancelsAndReloads*' --gtest_brief=1 > /dev/null \
        && echo "operations in random order, seed $seed, ${STRESS_STEPS:-2000} steps: every operation ended once" \
        || echo "operations in random order, seed $seed: FAILED (run the test with MIRELUND_STRESS_SEED=$seed)"
done
xvfb-run -a -s "-screen 0 1600x1000x24" "$root/bench/app_figures.sh" \
    "$root/build/MirelundAudio_artefacts/Release/Mirelund Audio" "$bench/minimal_window" \
    "$bench/minimal_window_as_shipped" "${IDLE_SECONDS:-60}"
