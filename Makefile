# make run   - install what is missing, build, play (headless when there is no display)
# make test  - install what is missing, build, run every test through CTest
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test run sanitize bench clean

all: build

deps:
	@scripts/deps

configure: deps
	@cmake --preset default > /dev/null

build: configure
	@cmake --build --preset default -j $(JOBS)

test: build
	@ctest --preset default -j $(JOBS)

run: build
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

bench: build
	@for b in build/bench/*/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build build-sanitize
