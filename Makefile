# One command to test, one to run.  Both install what is missing and build.
# make test SANITIZE=address,undefined: the same build and tests with gcc's sanitizers, in a
# build folder of their own (build-sanitize).
SANITIZE   ?=
ifneq ($(SANITIZE),)
BUILD      ?= build-sanitize
export ASAN_OPTIONS ?= detect_leaks=0:strict_init_order=1:detect_stack_use_after_return=0
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1
endif
BUILD      ?= build
BUILD_TYPE ?= Debug
JOBS       ?= $(shell nproc)
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR := $(CURDIR)

.PHONY: all deps configure build test run fuzz clean

all: build

deps:
	@bash scripts/install-deps

$(BUILD)/build.ninja: | deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKP_SANITIZE=$(SANITIZE) >/dev/null

configure: deps $(BUILD)/build.ninja

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300 \
	  || { echo "==== what failed, in short (scripts/test-failures):"; bash $(CURDIR)/scripts/test-failures $(BUILD); exit 1; }

# make run [ARGS="-C quit"]: the program with the demo lab (under xvfb-run without a display);
# KP_DEMO_WIZARDS=classic orders through the built-in classic wizards (scripts/run-demo).
# Only the program's own targets are built (launcher, libKpLumora, the editor plug-in and the
# demo order server when they exist), so a test that does not compile never stops a run.
RUN_TARGETS := launcher KpLumora Kpfun demo_order_server
run: configure
	@targets=""; for t in $(RUN_TARGETS); do \
	  ninja -C $(BUILD) -t query $$t >/dev/null 2>&1 && targets="$$targets $$t"; \
	done; cmake --build $(BUILD) -j $(JOBS) --target $$targets
	@bash scripts/run-demo $(BUILD) $(ARGS)

# make fuzz: the libFuzzer harnesses of fuzz/ (clang, address and undefined-behaviour sanitizers)
# in their own build folder; FUZZ_SECONDS=n then runs each harness n seconds on a copy of its
# corpus (scripts/run-fuzz).  The plain build and the tests stay on gcc.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 0
fuzz:
	@KP_FUZZ_DEPS=1 bash scripts/install-deps
	@test -f $(FUZZ_BUILD)/build.ninja || cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKP_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_harnesses
	@if [ "$(FUZZ_SECONDS)" != "0" ]; then bash scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS); fi

clean:
	rm -rf $(BUILD)
