# The two commands of the README. Both set up what a fresh machine lacks first.
PRESETS := native native-asan win32
JOBS ?= $(shell nproc)

.PHONY: all bootstrap configure build test demo bench fuzz dist clean

# The builds below are make programs of their own, not parts of this one: without this make's
# level and flags they do not print "Entering directory" around every step.
FRESH := env -u MAKELEVEL -u MAKEFLAGS -u MFLAGS

all: build

bootstrap:
	$(FRESH) scripts/bootstrap

configure: bootstrap
	@for p in $(PRESETS); do $(FRESH) cmake --preset $$p >/dev/null || exit 1; done

build: configure
	@for p in $(PRESETS); do echo "== build $$p"; $(FRESH) cmake --build --preset $$p -j $(JOBS) || exit 1; done

# Every preset's tests; the window and box tests get an Xvfb display for the run.
test: build
	$(FRESH) scripts/with-display scripts/run-tests $(PRESETS)

demo: bootstrap
	$(FRESH) scripts/demo

bench: configure
	$(FRESH) scripts/bench

fuzz: bootstrap
	$(FRESH) scripts/fuzz

# What a user installs: the Windows zip and the Debian package (packaging/packaging.cmake). Only
# the programs they hold are built; cpack packs them without building the rest (the package
# target would build every test first).
DIST_PRESETS := native win32
DIST_TARGETS := vellisk ripcd sectrim buildcd stripiso patchcd
dist: bootstrap
	@for p in $(DIST_PRESETS); do \
	  echo "== package $$p"; \
	  $(FRESH) cmake --preset $$p >/dev/null && \
	  $(FRESH) cmake --build --preset $$p -j $(JOBS) --target $(DIST_TARGETS) && \
	  (cd build/$$p && $(FRESH) cpack --config CPackConfig.cmake) || exit 1; \
	done
	@ls build/native/dist/*.deb build/win32/dist/*.zip

clean:
	rm -rf build
