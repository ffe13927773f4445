# One-command set-up: `make run` builds and starts the game, `make test` builds and passes every test,
# `make bench` runs the benchmarks. Missing Debian packages are installed first (as root).

BUILD ?= build
JOBS ?= $(shell nproc)

# libwayland-dev, pkg-config: the program asks a Wayland compositor whether it draws window frames itself.
# qt6-base-private-dev: the accessibility tests turn the toolkit's accessibility on through its platform layer.
BUILD_PACKAGES := cmake g++ make qt6-base-dev qt6-base-private-dev libgl-dev libwayland-dev pkg-config \
                  libgtest-dev libgmock-dev \
                  fonts-liberation fonts-wqy-microhei
# Qt's Wayland platform plugin, so that in a Wayland session the game runs natively.
RUN_PACKAGES := $(BUILD_PACKAGES) qt6-wayland
# weston: a headless Wayland compositor for the end-to-end tests, with its screenshooter; sway and grim: a
# compositor that takes input (from its window on Xvfb) and its screenshot tool, for mouse play on Wayland;
# openbox: a window manager that frames the windows; x11-utils: xprop and xwininfo, which read window properties;
# dbus, at-spi2-core and python3-pyatspi: a session bus, the accessibility bus and a reader of it; orca,
# speech-dispatcher and its espeak-ng module: the screen reader, heard through its debug log; groff-base: the
# manual page rendered without warnings.
# mutter, kwin-wayland, kwin-x11 and kwin-style-breeze (the Breeze window frames): GNOME's and KDE Plasma's
# compositors and window managers; gsettings-desktop-schemas holds mutter's settings; libglib2.0-bin's gdbus hands
# KWin its scripts.
TEST_PACKAGES := $(RUN_PACKAGES) xvfb xauth xdotool desktop-file-utils appstream weston sway grim openbox x11-utils \
                 dbus at-spi2-core python3-pyatspi orca speech-dispatcher speech-dispatcher-espeak-ng groff-base \
                 mutter gsettings-desktop-schemas kwin-wayland kwin-x11 kwin-style-breeze libglib2.0-bin
BENCH_PACKAGES := $(TEST_PACKAGES) libbenchmark-dev

.PHONY: all build run test check check-asan test-on bench deps-build deps-run deps-test deps-bench clean

all: build

deps-build:
	@tools/ensure-packages $(BUILD_PACKAGES)

deps-run:
	@tools/ensure-packages $(RUN_PACKAGES)

deps-test:
	@tools/ensure-packages $(TEST_PACKAGES)

deps-bench:
	@tools/ensure-packages $(BENCH_PACKAGES)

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

# `make test`: the normal build's suite (`check`), the whole suite again built with the address,
# undefined-behaviour and leak sanitizers, where any report fails it (`check-asan`), and the package check.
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

test: check check-asan

# The normal build's suite (or COMMAND) on a fresh root of another Debian release, as a new user there would
# run it: `make test-on RELEASE=trixie`. Needs root and the Debian archive this machine's apt uses
# (tools/debian-sources; DEBIAN_MIRROR overrides it).
RELEASE ?= trixie
test-on:
	@tools/ensure-packages debootstrap
	tools/test-on $(RELEASE) $(BUILD)-on-$(RELEASE) '$(or $(COMMAND),make check)'

bench: deps-bench
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DROVERORIRU_TESTS=OFF -DROVERORIRU_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)
	bench/run $(BUILD)-bench

clean:
	rm -rf --one-file-system $(BUILD) $(BUILD)-bench $(BUILD)-asan $(BUILD)-on-*

# The Debian package: `make deb` builds it with debhelper from debian/ and checks it with lintian;
# `make deb-check` installs it on a fresh root of the release that built it (debootstrap; root and the Debian
# archive this machine's apt uses needed) and starts the game from its desktop entry. `make test` runs both.
DEB_PACKAGES := $(BUILD_PACKAGES) build-essential debhelper lintian
DEB_CHECK_PACKAGES := debootstrap xvfb xdotool x11-utils
# The locale tests read the window's title properties with xprop.
TEST_PACKAGES += x11-utils
# The colour scheme tests hand the toolkit the desktops' schemes: Qt's GTK theme with an XSETTINGS manager,
# GNOME's style through xdg-desktop-portal and its GTK backend, and on Debian 13 KDE's platform theme, which
# Debian 12 builds for Qt 5 only.
TEST_PACKAGES += qt6-gtk-platformtheme xsettingsd xdg-desktop-portal xdg-desktop-portal-gtk \
                 $(if $(filter 12,$(shell . /etc/os-release && echo $$VERSION_ID)),,plasma-integration)

.PHONY: deb deb-check deps-deb clean-deb

deps-deb:
	@tools/ensure-packages $(DEB_PACKAGES)

deb: deps-deb
	tools/make-deb $(BUILD)-deb $(JOBS)

deb-check: deb
	@if [ "$$(id -u)" -ne 0 ]; then \
	  echo "deb-check: not run: installing on a fresh Debian root needs root (debootstrap, chroot)"; \
	else \
	  tools/ensure-packages $(DEB_CHECK_PACKAGES) && \
	  tools/check-deb-install $(BUILD)-deb/roveroriru_*_$$(dpkg --print-architecture).deb $(BUILD)-deb-root; \
	fi

test: deb-check

clean: clean-deb
clean-deb:
	rm -rf --one-file-system $(BUILD)-deb $(BUILD)-deb-root

# The pictures of the README and the metadata, made again from the real program under Xvfb.
SCREENSHOT_PACKAGES := xvfb xdotool x11-apps netpbm

.PHONY: screenshots

screenshots: build
	@tools/ensure-packages $(SCREENSHOT_PACKAGES)
	tools/make-screenshots $(BUILD)/app/RoverOriru docs/screenshots
