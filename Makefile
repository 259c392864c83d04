# The two set-up commands: `make run` and `make test`. Both install what is missing first.
SANITIZE ?=
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# Length of the soak benchmark in `make bench` (3600 for the full hour).
SOAK_SECONDS ?= 60
PREFIX ?= /usr/local

ifeq ($(SANITIZE),)
BUILD_DIR ?= build
CMAKE_EXTRA :=
else
BUILD_DIR ?= build-$(SANITIZE)
CMAKE_EXTRA := -DTAKTOLINO_SANITIZE=$(SANITIZE) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTAKTOLINO_BUILD_BENCH=OFF
endif

.PHONY: all deps configure build run test bench bench-readme install package fuzz format clean

all: build

deps:
	@bash tools/setup-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTAKTOLINO_WERROR=ON $(CMAKE_EXTRA) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash tools/run-app.sh $(BUILD_DIR)

test: build
	@bash tools/run-tests.sh $(BUILD_DIR)

bench: build
	@TAKTOLINO_SOAK_SECONDS=$(SOAK_SECONDS) bash tools/run-bench.sh $(BUILD_DIR)

# The README's timing section from the last `make bench`; the run's log is kept beside it in doc/.
bench-readme:
	@cp $(BUILD_DIR)/bench.log doc/bench.log
	@python3 tools/bench_readme.py doc/bench.log README.md

install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian package, in $(BUILD_DIR)/package/.
package: build
	@cmake --build $(BUILD_DIR) --target package

fuzz: deps
	@bash tools/run-fuzz.sh

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-address build-thread build-fuzz
