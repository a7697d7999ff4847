# make run   - install what is missing, build, start the game
# make test  - install what is missing, build, run every test
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test asan-test bench clean

all: build

deps:
	./scripts/install-deps.sh

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: build
	cd build/game && ./movrak

test: build
	ctest --preset release -j $(JOBS)

asan-test: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: build
	./build/bench/movrak-bench

clean:
	rm -rf build build-debug build-asan
