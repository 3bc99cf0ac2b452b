# The front door: set-up, builds and tests on a fresh Debian machine.
#   make run        build tavrel (the POSIX release build) and run it in a demo tree
#   make install    install it under PREFIX (default /usr/local), staged under DESTDIR
#   make uninstall  remove what make install put there, for the same PREFIX and DESTDIR
#   make test       build both builds and run every test
#   make test-debian13  make test again, in a fresh minimal Debian 13 root
#   make build      build both builds and their tests without running anything
#   make powershell install PowerShell 7 for the tests under build/tools
#   make package    the Debian package and the Windows zip
#   make sanitize   the POSIX build and its tests under ASan and UBSan
#   make fuzz       each fuzz target for FUZZ_SECONDS seconds (default 60)
#   make bench      build the release build, the Windows program and the benchmark programs, and run them

# What building and running the POSIX command needs; a clipboard tool is
# optional and only named.
RUN_PACKAGES := cmake make g++
# What the tests, both builds, the packages and the checks need on top.
TEST_PACKAGES := googletest libgtest-dev mingw-w64 g++-mingw-w64-x86-64-posix \
            wine wine64 clang-format-19 clang-tidy-19 xvfb xclip xsel \
            zsh fish man-db groff-base dpkg-dev file libbenchmark-dev valgrind \
            strace clang libclang-rt-dev lintian sway wl-clipboard tmux \
            elvish xonsh tcsh bsdutils

RELEASE_DIR := build/release

# No "Entering directory" lines from the builds that CMake's makefiles
# run beneath this one.
MAKEFLAGS += --no-print-directory

.PHONY: all run build test lint format deps deps-run release clean
.PHONY: install uninstall package sanitize fuzz bench powershell test-debian13
all: build

# Each installs what is missing when run as root; otherwise it prints the
# apt-get line to run and fails.
deps-run:
	@cmake/deps.sh "building tavrel" $(RUN_PACKAGES)
deps:
	@cmake/deps.sh "building and testing tavrel" $(RUN_PACKAGES) $(TEST_PACKAGES)

# The build users get: no tests, no GoogleTest.
release: deps-run
	cmake --preset release
	cmake --build --preset release
	@command -v wl-copy >/dev/null || command -v xclip >/dev/null || command -v xsel >/dev/null || \
	  command -v pbcopy >/dev/null || \
	  echo "Optional: with a clipboard tool (wl-clipboard, xclip or xsel) tavrel also puts a cd command on the clipboard."

build: deps
	cmake --preset posix
	cmake --build --preset posix
	cmake --preset windows
	cmake --build --preset windows

# Runs tavrel in a demo tree of three siblings under build/, not in the
# checkout; it still puts its cd command on the clipboard.
DEMO := build/demo
run: release
	@rm -rf $(DEMO) && mkdir -p $(DEMO)/Alpha $(DEMO)/Beta $(DEMO)/Gamma
	@echo "Running tavrel in $(DEMO)/Beta, a demo tree with the siblings Alpha, Beta and Gamma;"
	@echo "it replaces the clipboard's text with its cd command when a clipboard tool is there:"
	@cd $(DEMO)/Beta && "$(CURDIR)/$(RELEASE_DIR)/tavrel"

# PowerShell 7 is not in Debian's archive: the tests run the one that
# installs as a .NET tool, which needs the .NET SDK. (7.7.0 fails to
# install that way.)
PWSH_VERSION := 7.6.10
powershell:
	@if ! build/tools/pwsh -NoProfile -NonInteractive -Command exit 0 >/dev/null 2>&1; then \
	  if ! command -v dotnet >/dev/null 2>&1; then \
	    echo "The tests need PowerShell 7, which installs as a .NET tool: install the .NET SDK (dotnet) first, then run make again." >&2; \
	    exit 1; \
	  fi; \
	  dotnet tool uninstall --tool-path build/tools PowerShell >/dev/null 2>&1 || :; \
	  echo "Installing PowerShell $(PWSH_VERSION) under build/tools"; \
	  DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 \
	    dotnet tool install --tool-path build/tools PowerShell --version $(PWSH_VERSION); \
	fi

test: build lint powershell
	ctest --preset posix
	ctest --preset windows
	$(MAKE) sanitize
	$(MAKE) fuzz

# The committed HEAD, cloned into a Debian 13 root made afresh each time
# (the script says what it brings in beside the minimal system), where make
# test runs as root from the start, apt-get included.
test-debian13:
	@cmake/deps.sh "testing tavrel on Debian 13" git mmdebstrap
	cmake/test-debian13.sh .

sanitize: deps
	cmake --preset posix-asan
	cmake --build --preset posix-asan
	ctest --preset posix-asan

# Each target runs from its committed seeds; what it finds beyond them is
# kept under build/fuzz/corpus, a crashing input under build/fuzz/.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := command_line fields conversion lower_case sort
fuzz: deps
	cmake -S fuzz -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build/fuzz -j2
	@$(MAKE) -j2 $(addprefix fuzz-,$(FUZZ_TARGETS))

# One target's run, two at a time under make fuzz: each prints one line
# when it ends, or its log's end when it found a fault.
fuzz-%:
	@mkdir -p build/fuzz/corpus/$*
	@build/fuzz/fuzz_$* -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	  -artifact_prefix=build/fuzz/$*- build/fuzz/corpus/$* fuzz/corpus/$* \
	  2>build/fuzz/$*.log || { tail -n 40 build/fuzz/$*.log; exit 1; }
	@echo "fuzz_$*: $(FUZZ_SECONDS) s, $$(grep -E '^stat::number_of_executed_units' build/fuzz/$*.log)"

lint: deps
	clang-format-19 --dry-run --Werror $$(git ls-files '*.cpp' '*.h')
	clang-tidy-19 --quiet -p build/posix $$(git ls-files 'src/*.cpp' | grep -v '/windows/') 2>/dev/null

# The release build and the Windows program, the whole-process timings
# over sibling trees (the Windows program under Wine) and the
# micro-benchmarks of the sort and the selection.
bench: deps
	cmake --preset bench
	cmake --build --preset bench
	cmake --preset bench-windows
	cmake --build --preset bench-windows
	bench/run.sh build/bench build/bench-windows
	build/bench/bench_micro --benchmark_min_time=0.2

# The release build under PREFIX, staged under DESTDIR when that is given;
# make install writes down what it created, make uninstall removes that.
# They reach the scripts through the environment, so that any text in them
# stays as it is.
PREFIX ?= /usr/local
export PREFIX DESTDIR
install: release
	@cmake/install.sh '$(RELEASE_DIR)' "$$PREFIX" "$${DESTDIR-}"
uninstall:
	@cmake/uninstall.sh "$$PREFIX" "$${DESTDIR-}"

# The Debian package of the POSIX build and the Windows zip.
package: build release
	cd $(RELEASE_DIR) && cpack -G DEB
	cd build/windows && cpack -G ZIP
	@ls $(RELEASE_DIR)/*.deb build/windows/*.zip

format:
	clang-format-19 -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
