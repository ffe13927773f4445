# One-command set-up: `make run` builds and starts the game, `make test` builds and passes every test,
# `make bench` runs the benchmarks. Missing Debian packages are installed first (as root).

BUILD ?= build
JOBS ?= $(shell nproc)
# Every part of a target runs after the one before, whatever -j says: the suites share one screen reader and apt.
.NOTPARALLEL:

# What building needs, the suites' GoogleTest and validators included, is debian/control's Build-Depends,
# installed with `apt-get build-dep` (tools/ensure-packages --build-deps); the lists here add what it does not.
# Qt's Wayland platform plugin, so that in a Wayland session the game runs natively; the fonts of its Latin and
# Chinese texts.
RUN_PACKAGES := qt6-wayland fonts-liberation fonts-wqy-microhei
# weston: a headless Wayland compositor for the end-to-end tests, with its screenshooter; sway and grim: a
# compositor that takes input (from its window on Xvfb) and its screenshot tool, for mouse play on Wayland;
# openbox: a window manager that frames the windows; x11-utils: xprop and xwininfo, which read window properties;
# dbus, at-spi2-core and python3-pyatspi: a session bus, the accessibility bus and a reader of it; orca,
# speech-dispatcher and its espeak-ng module: the screen reader, heard through its debug log.
# mutter, kwin-wayland, kwin-x11 and kwin-style-breeze (the Breeze window frames): GNOME's and KDE Plasma's
# compositors and window managers; gsettings-desktop-schemas holds mutter's settings; libglib2.0-bin's gdbus hands
# KWin its scripts.
# qt6-gtk-platformtheme with xsettingsd, xdg-desktop-portal with its GTK backend, and on Debian 13
# plasma-integration (Debian 12 builds it for Qt 5 only): the desktops' colour schemes handed to the toolkit.
TEST_PACKAGES := $(RUN_PACKAGES) xvfb xauth xdotool weston sway grim openbox x11-utils \
                 dbus at-spi2-core python3-pyatspi orca speech-dispatcher speech-dispatcher-espeak-ng \
                 mutter gsettings-desktop-schemas kwin-wayland kwin-x11 kwin-style-breeze libglib2.0-bin \
                 qt6-gtk-platformtheme xsettingsd xdg-desktop-portal xdg-desktop-portal-gtk \
                 $(if $(filter 12,$(shell . /etc/os-release && echo $$VERSION_ID)),,plasma-integration)
# The floor programs of the benchmarks speak to the X server through xcb and to Wayland compositors through the
# stable xdg-shell protocol.
BENCH_PACKAGES := $(TEST_PACKAGES) libbenchmark-dev libxcb1-dev wayland-protocols

# The package's build in a fresh root and its autopkgtest: mmdebstrap makes the roots (uidmap: without root, in its
# unshare mode), autopkgtest runs the test, dpkg-dev reads the changelog's version.
PACKAGE_PACKAGES := mmdebstrap uidmap autopkgtest dpkg-dev

.PHONY: all build run test check check-asan test-on bench deb deb-check screenshots clean \
        deps-build deps-run deps-test deps-bench deps-package

all: build

deps-build:
	@tools/ensure-packages --build-deps

deps-run:
	@tools/ensure-packages --build-deps $(RUN_PACKAGES)

deps-test:
	@tools/ensure-packages --build-deps $(TEST_PACKAGES)

deps-bench:
	@tools/ensure-packages --build-deps $(BENCH_PACKAGES)

deps-package:
	@tools/ensure-packages $(PACKAGE_PACKAGES)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps-build $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: deps-run build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); run it in a desktop session, or start a virtual one: Xvfb :99 & DISPLAY=:99 make run"; \
	  exit 1; \
	fi
	$(BUILD)/app/RoverOriru

# `make test`, one after another: the normal build's suite (`check`), the whole suite again built with the address,
# undefined-behaviour and leak sanitizers, where any report fails it (`check-asan`), and the package's build and
# autopkgtest in fresh roots (`deb-check`).
check: deps-test $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

check-asan: deps-test
	cmake -S . -B $(or $(ASAN_BUILD),$(BUILD)-asan) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DROVERORIRU_SANITIZE=address,undefined
	export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp; \
	cmake --build $(or $(ASAN_BUILD),$(BUILD)-asan) -j $(JOBS) && \
	cd $(or $(ASAN_BUILD),$(BUILD)-asan) && ctest --output-on-failure -j $(JOBS)

test: check check-asan deb-check

# The normal build's suite (or COMMAND) on a fresh root of another Debian release, as a new user there would
# run it: `make test-on RELEASE=trixie` (trixie unless RELEASE is given). Needs root. Every fresh root is made by
# tools/debian-root from the Debian archive this machine's apt uses (DEBIAN_MIRROR overrides it).
test-on: deps-package
	tools/test-on $(or $(RELEASE),trixie) $(BUILD)-on-$(or $(RELEASE),trixie) '$(or $(COMMAND),make check)'

# The Debian packages, source (what git tracks at HEAD) and binary: `make deb` builds them in a fresh root of
# RELEASE (this machine's unless given) holding only build-essential and the Build-Depends, the build running the
# suites that need no display, and checks them with that release's lintian;
# `make deb-check` then runs their autopkgtest (debian/tests) with `autopkgtest` in another fresh root. Neither
# needs root.
DEB_RELEASE = $(or $(RELEASE),$(shell . /etc/os-release && echo $$VERSION_CODENAME))
DEB_DIR = $(BUILD)-deb$(if $(RELEASE),-$(RELEASE))

deb: deps-package
	tools/make-deb $(DEB_DIR) $(DEB_RELEASE) $(JOBS)

deb-check: deb
	tools/test-deb $(DEB_DIR) $(DEB_RELEASE)

bench: deps-bench
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DROVERORIRU_TESTS=OFF -DROVERORIRU_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)
	bench/run $(BUILD)-bench

# The pictures of the README and the metadata, made again from the real program under Xvfb.
SCREENSHOT_PACKAGES := xvfb xdotool x11-apps netpbm

screenshots: build
	@tools/ensure-packages $(SCREENSHOT_PACKAGES)
	tools/make-screenshots $(BUILD)/app/RoverOriru docs/screenshots

clean:
	rm -rf --one-file-system $(BUILD) $(BUILD)-bench $(BUILD)-asan $(BUILD)-on-* $(BUILD)-deb*
