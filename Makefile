# make run      - install what the game needs, build the game alone, play it (headless without a display)
# make test     - install what the tests need too, build everything, run every test through CTest
# make package  - an optimised build with debug symbols made into a .deb and a -dbgsym .ddeb (build-release/)
# make web      - the game as a web page in build-web/site (emscripten; its libraries built once into a cache)
# make serve    - serves that page on 127.0.0.1:8080 (PORT=, and HOST=0.0.0.0 for a phone on your network)
# make web-test - headless Chromium plays the page to the level's outcome
# make web-bench - the late-ladder level bench built for the page, run in node (WEB_BENCH_CPU=N pins it)
# BB_NO_DEPS=1 skips the package check (scripts/deps) on systems without apt.
JOBS ?= $(shell nproc)
PORT ?= 8080
HOST ?= 127.0.0.1

.PHONY: all deps configure build test run game sanitize fuzz bench package clean web serve web-test web-bench

all: build

deps:
	@scripts/deps test

configure: deps
	@cmake --preset default > /dev/null

build: configure
	@cmake --build --preset default -j $(JOBS)

test: build
	@ctest --preset default -j $(JOBS)

game:
	@scripts/deps game
	@cmake --preset game > /dev/null
	@cmake --build --preset game -j $(JOBS)

run: game
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
		./build/app/bounce-brawl; \
	else \
		echo "No display found: playing the headless game (autoplay to the level's outcome)."; \
		./build/app/bounce-brawl --headless --autoplay --until outcome; \
	fi

sanitize: deps
	@cmake --preset sanitize > /dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	@ctest --preset sanitize -j $(JOBS)

# The libFuzzer harnesses, each run for FUZZ_SECONDS over its corpus in tests/fuzz/corpus (new finds
# go to build-fuzz/, so the tree stays clean). The font harness runs half as long (each input bakes
# glyphs) on inputs up to 1 MB, seeded with the system's DejaVu fonts as well.
FUZZ_SECONDS ?= 60
fuzz: deps
	@cmake --preset fuzz > /dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@for t in scenario prefs font; do \
		mkdir -p build-fuzz/found-$$t build-fuzz/artifacts; \
		seconds=$(FUZZ_SECONDS); len=4096; seeds=; \
		if [ $$t = font ]; then \
			seconds=$$(( ($(FUZZ_SECONDS) + 1) / 2 )); len=1048576; seeds=build-fuzz/seed-font; \
			mkdir -p $$seeds; cp /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf $$seeds/ 2>/dev/null || true; \
		fi; \
		echo "fuzz_$$t: $$seconds s"; \
		build-fuzz/tests/fuzz/fuzz_$$t -max_total_time=$$seconds -timeout=10 -rss_limit_mb=2048 \
			-max_len=$$len -close_fd_mask=3 -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/ \
			build-fuzz/found-$$t tests/fuzz/corpus/$$t $$seeds > build-fuzz/fuzz_$$t.log 2>&1; \
		rc=$$?; tail -n 12 build-fuzz/fuzz_$$t.log; [ $$rc -eq 0 ] || exit 1; \
	done

# Every benchmark program; those that draw get a virtual display when there is none.
bench: build
	@for b in build/bench/*/bench_*; do \
		[ -x "$$b" ] || continue; \
		case "$$b" in \
			*/render/*) if [ -n "$$DISPLAY" ]; then "$$b"; else xvfb-run -a "$$b"; fi ;; \
			*) "$$b" ;; \
		esac || exit 1; \
	done

package:
	@scripts/deps test
	@cmake -S . -B build-release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBB_TESTS=OFF -DBB_BENCH=OFF > /dev/null
	@cmake --build build-release -j $(JOBS)
	@cd build-release && cpack -G DEB

# LEVELS=1,3,10 plays those levels of the ladder; BALANCE='--seeds 100 --no-sweep' passes more options.
balance: build
	@./build/bench/game/balance --jobs $(if $(filter $(JOBS),$(shell nproc)),3,$(JOBS)) $(if $(LEVELS),--levels $(LEVELS)) $(BALANCE)

web:
	@scripts/deps-web
	@emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DBB_WEB_PREFIX="$$(scripts/deps-web --print-prefix)" > build-web.log 2>&1 || { cat build-web.log; exit 1; }
	@# emscripten's JavaScript tools need Debian's node modules (acorn), which a node from elsewhere does not search.
	@NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH} nice -n 10 cmake --build build-web -j $(JOBS) -- --no-print-directory
	@rm -f build-web.log
	@echo "the page is in build-web/site (make serve)"

serve:
	@test -f build-web/site/index.html || { echo "no page yet: make web" >&2; exit 1; }
	@scripts/serve-web build-web/site $(PORT) $(HOST)

web-test: web
	@scripts/deps-web --browser
	@scripts/web-test build-web/site

# The page's code at a ring of 300 and more: the same levels as BM_LateLadderLevel's grown cases.
WEB_BENCH_CPU ?=
web-bench: web
	@NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH} nice -n 10 cmake --build build-web -j $(JOBS) --target level-cost-node -- --no-print-directory
	@$(if $(WEB_BENCH_CPU),taskset -c $(WEB_BENCH_CPU)) node build-web/web/level-cost-node.js

clean:
	rm -rf build build-sanitize build-fuzz build-web build-release build-clang
