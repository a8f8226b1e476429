# The two commands of the README. Both set up what a fresh machine lacks first.
PRESETS := native native-asan win32
JOBS ?= $(shell nproc)

.PHONY: all bootstrap configure build test demo bench fuzz clean

all: build

bootstrap:
	scripts/bootstrap

configure: bootstrap
	@for p in $(PRESETS); do cmake --preset $$p >/dev/null || exit 1; done

build: configure
	@for p in $(PRESETS); do echo "== build $$p"; cmake --build --preset $$p -j $(JOBS) || exit 1; done

# Every preset's tests; the window and box tests get an Xvfb display for the run.
test: build
	scripts/with-display scripts/run-tests $(PRESETS)

demo: bootstrap
	scripts/demo

bench: configure
	scripts/bench

fuzz: bootstrap
	scripts/fuzz

clean:
	rm -rf build
