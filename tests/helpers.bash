# SPDX-License-Identifier: MIT
# Shared by the test files. HT_CONFIG names config.bash, which
# tests/CMakeLists.txt writes for each build, and where each of its
# variables is described.
if [[ ! -f ${HT_CONFIG:-} ]]; then
	name=${BATS_TEST_FILENAME##*/}
	printf '%s\n' "HT_CONFIG names no config.bash, which says how to run the program." \
		"ctest sets it: ctest --test-dir build/PRESET -R '^${name%.bats}\$'" \
		"by hand: HT_CONFIG=build/PRESET/tests/config.bash bats tests/$name" >&2
	return 1
fi
source "$HT_CONFIG"
export LC_ALL=C
# fail, assert_equal and the file assertions. The helpers below that judge
# a run are our own: bats' run drops trailing newlines and NUL bytes, and
# they judge exactly the bytes the program wrote.
# Each library's load.bash finds its own folder with $(dirname ...), a
# process each time, seventeen for every case: in Cygwin's shell, under wine,
# that took 4 s a case. Their sources are read directly instead, from the
# library folders bats itself searches.
load_library() {
	local dir src dirs
	IFS=: read -ra dirs <<<"$BATS_LIB_PATH"
	for dir in "${dirs[@]}"; do
		[[ -f $dir/$1/load.bash && -d $dir/$1/src ]] || continue
		for src in "$dir/$1"/src/*.bash; do
			source "$src"
		done
		return
	done
	bats_load_library "$1" # which says what it could not find
}
load_library bats-support
load_library bats-assert
load_library bats-file

# The target's line end: CR LF under msvcrt, LF everywhere else, Cygwin too.
NL=$'\n'
[[ $RUNTIME != msvcrt ]] || NL=$'\r\n'

# The stack limit a Linux shell usually starts with, in KiB, which glibc
# also gives a thread by default: runs under other limits set it, whatever
# the shell running the tests was given.
USUAL_STACK=8192

# The greeting's words before its number; the greeting without its
# newline; one line of it as read from a file (a CR kept where the target
# ends lines with CR LF); a run's whole output. .ci/run reads the first two.
GREETING_WORDS='Hello World! thread id:  '
GREETING_TEXT="${GREETING_WORDS}(0|-?[1-9][0-9]*)"
GREETING_LINE="^${GREETING_TEXT}${NL%$'\n'}\$"
GREETING="^${GREETING_TEXT}${NL}\$"

hello() {
	start "$PROGRAM" "$@"
}

# start PROGRAM ARG...: PROGRAM under the emulator. Under wine a run can
# go wrong in wine itself, and wine says so on stderr: its loader cannot
# map the shared user data at the fixed address it needs, and the run ends
# with 1 having run nothing; or a thread's call to wine's server finds its
# pipe closed, or the server is just then going away. Where stderr holds
# nothing but such lines, they are wine's and are dropped, and a run that
# failed is made again, WINE_TRIES times at most; whatever it wrote stays
# where it went, so a retry can turn a test red but never green. to_file
# and to_pipe, which give a run a sink of their own, make the whole run
# again instead, into a fresh sink, and start runs once for them
# (tries=1): a greeting written before wine failed is then not taken for
# a second one. A run under wine that has not ended after WINE_PATIENCE
# seconds has hung, in wine or in the program, and is ended;
# --foreground keeps it in the caller's process group.
WINE_TRIES=3
WINE_PATIENCE=60
wine_said() {
	local line pattern patterns=(
		'^err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018$'
		'^wine client error:[0-9a-f]+: [a-z]+: [A-Za-z ]+$'
	)
	[[ -s $1 ]] || return 1
	# A last line without its newline is read too: it is no line of wine's.
	while IFS= read -r line || [[ -n $line ]]; do
		for pattern in "${patterns[@]}"; do
			[[ $line =~ $pattern ]] && continue 2
		done
		return 1
	done <"$1"
}

start() {
	if [[ $RUNS_UNDER != wine ]]; then
		"${EMULATOR[@]}" "$@"
		return
	fi
	local err=$BATS_TEST_TMPDIR/wine.$BASHPID status try begun
	for ((try = 1; try <= ${tries:-$WINE_TRIES}; try++)); do
		status=0 begun=$SECONDS
		timeout --foreground -k 5 "$WINE_PATIENCE" "${EMULATOR[@]}" "$@" 2>"$err" || status=$?
		((SECONDS - begun < WINE_PATIENCE)) ||
			echo "start: $1 was ended after $WINE_PATIENCE s under wine, status $status" >>"$err"
		wine_said "$err" || break
		echo "# wine, not the program, exit $status: $(head -n1 "$err")" >&3
		((status != 0)) || { : >"$err"; break; }
		# The last try's lines stay, for the caller to judge.
		((try < ${tries:-$WINE_TRIES})) || break
		: >"$err"
	done
	[[ ! -s $err ]] || cat "$err" >&2
	return "$status"
}

# steered ARG...: the program with the steering library, preloaded into
# the shipped program or linked into its twin; its settings come from the
# environment (HT_HOOK_*).
steered() {
	steered_command
	start "${cmd[@]}" "$@"
}

# steered_command: sets cmd to what start takes to run the program steered.
steered_command() {
	case $STEER in
	preload)
		if [[ $RUNS_UNDER == qemu ]]; then
			# qemu itself must not load the guest's library.
			cmd=(-E "LD_PRELOAD=$HOOKS" "$STEERED")
		else
			cmd=(env "LD_PRELOAD=$HOOKS" "$STEERED")
		fi
		;;
	twin) cmd=("$STEERED") ;;
	esac
}

# needs_steering: skips where the threads cannot be steered; sets STEER_LOG
# to the file the library logs to, which the program is handed by a name
# its runtime knows.
needs_steering() {
	[[ $STEER != none ]] || skip "this target can be steered neither by preload nor by a twin"
	STEER_LOG=$BATS_TEST_TMPDIR/steer.log
	: >"$STEER_LOG"
	export HT_HOOK_LOG
	HT_HOOK_LOG=$(runtime_path "$STEER_LOG")
}

# runtime_path PATH: this machine's PATH as the program's runtime names it.
# Run across wine, Cygwin's / is its own installation, and wine's drive Z:
# is this machine's /; inside Cygwin the tests name paths as it does.
runtime_path() {
	if [[ $RUNTIME == cygwin && $HOST != CYGWIN ]]; then
		printf '/cygdrive/z%s' "$1"
	else
		printf '%s' "$1"
	fi
}

# The line end of what cmd.exe echoes, as read_exactly reads it: CR LF,
# but that in Cygwin's shell bash's read takes CR LF for LF (measured).
cmd_line_ends=(
	"msvcrt@Linux cygwin@Linux | CR LF"
	"cygwin@CYGWIN             | LF"
)

# needs_cmd: skips where the program cannot be started from cmd.exe, the
# Windows parent: from Linux through wine, and from Cygwin's shell, which
# finds wine's cmd.exe on its PATH; sets CMD_NL to its line end.
needs_cmd() {
	[[ $FORMAT == PE ]] || skip "no cmd.exe: not a Windows build"
	local row
	row_here cmd_line_ends
	CMD_NL=$'\n'
	[[ $row != "CR LF" ]] || CMD_NL=$'\r\n'
}

# windows_path PATH: this machine's PATH as cmd.exe names it: wine's drive
# Z: is this machine's /, which Cygwin's shell calls /cygdrive/z.
windows_path() {
	local path=$1
	[[ $HOST != CYGWIN ]] || path=${path#/cygdrive/z}
	printf 'Z:%s' "${path//\//\\}"
}

# needs TOOL: skips where TOOL, the very command the test runs, is not
# installed, naming it; a strict build, whose packages were all
# installed, fails instead.
needs() {
	command -v "$1" >/dev/null && return
	((STRICT == 0)) || fail "$1 is not installed, and this build is strict (HELLO_THREAD_STRICT)"
	skip "no $1 installed"
}

# needs_real_limits: skips where ulimit cannot limit the program alone.
needs_real_limits() {
	[[ $RUNS_UNDER == native ]] || skip "$RUNS_UNDER needs the address space itself"
	[[ -z $SANITIZED ]] || skip "the sanitizers need the address space themselves"
	# Measured in Cygwin's own shell: ulimit -s and -v are accepted, but the
	# program sees the stack reserve of its own header as RLIMIT_STACK and
	# no RLIMIT_AS, and its thread gets a default stack whatever was set.
	[[ $RUNTIME != cygwin ]] ||
		skip "Cygwin limits neither a thread's stack nor the address space by ulimit"
}

# to_file|to_pipe CMD...: runs CMD with stdout into a file or a pipe and
# stderr into a file; sets status, out and err to exactly what was written.
to_file() {
	rerun into_file "$@"
}

to_pipe() {
	rerun into_pipe "$@"
}

into_file() {
	status=0
	"$@" >"$BATS_TEST_TMPDIR/out" 2>"$BATS_TEST_TMPDIR/err" || status=$?
}

into_pipe() {
	"$@" 2>"$BATS_TEST_TMPDIR/err" | cat >"$BATS_TEST_TMPDIR/out"
	status=${PIPESTATUS[0]}
}

# rerun SINK CMD...: SINK runs CMD, again where wine failed it, and then
# collects. What a run that wine failed wrote is judged too: nothing, or
# what the judged run wrote. The steering library's log, where there is
# one, is the judged run's alone.
rerun() {
	local tries=1 try wrote=() each
	for ((try = 1; try <= WINE_TRIES; try++)); do
		"$@"
		wine_failed || break
		read_exactly each "$BATS_TEST_TMPDIR/out"
		wrote+=("$each")
		((try == WINE_TRIES)) || [[ -z ${STEER_LOG:-} ]] || : >"$STEER_LOG"
	done
	collect
	for each in "${wrote[@]}"; do
		[[ -z $each || $each == "$out" ]] ||
			fail "a run that wine failed wrote $(printf %q "$each"), the run judged $(printf %q "$out")"
	done
}

# wine_failed: the run just made failed in wine, not in the program, as
# start judges it.
wine_failed() {
	[[ $RUNS_UNDER == wine ]] && ((status != 0)) && wine_said "$BATS_TEST_TMPDIR/err"
}

collect() {
	read_exactly out "$BATS_TEST_TMPDIR/out"
	read_exactly err "$BATS_TEST_TMPDIR/err"
}

# read_exactly VAR FILE: VAR gets FILE's text with its trailing newlines,
# which a command substitution would drop, and fails on a NUL byte, which
# a shell variable cannot hold. read is bash's own: in Cygwin's shell,
# under wine, a process costs a quarter of a second.
read_exactly() {
	# read stops at a NUL with status 0, or at the end of FILE with 1.
	! IFS= read -r -d '' "$1" <"$2" || fail "${2##*/} holds a NUL byte"
}

# rows_here TABLE: sets rows to the rows of the array TABLE that hold here.
# A row's fields are parted by '|', none of them empty. The first says
# where the row holds: patterns, any of which may match RUNTIME@HOST, such
# as glibc@Linux, msvcrt@Linux (under wine), cygwin@Linux (across wine) or
# cygwin@CYGWIN (in Cygwin's own shell); * holds everywhere. A row kept is
# its other fields, trimmed, still parted by '|'.
rows_here() {
	local -n table=$1
	local row fields where pattern field kept trimmed
	rows=()
	for row in "${table[@]}"; do
		IFS='|' read -ra fields <<<"$row"
		read -ra where <<<"${fields[0]}"
		for pattern in "${where[@]}"; do
			[[ $RUNTIME@$HOST == $pattern ]] || continue
			trimmed=()
			for field in "${fields[@]:1}"; do
				read -r field <<<"$field"
				trimmed+=("$field")
			done
			printf -v kept '%s|' "${trimmed[@]}"
			rows+=("${kept%|}")
			break
		done
	done
}

# row_here TABLE: sets row to the one row of TABLE that holds here, as
# rows_here reads it; skips where none does, or where it says
# "none: WHY", a setting that has no such thing, as measured.
row_here() {
	rows_here "$1"
	((${#rows[@]} > 0)) || skip "nothing measured for $RUNTIME@$HOST"
	((${#rows[@]} == 1)) || fail "more than one row of $1 holds for $RUNTIME@$HOST: ${rows[*]}"
	row=${rows[0]}
	[[ $row != none:* ]] || skip "${row#none: }"
}

show() {
	printf 'status: %s\nstdout: %q\nstderr: %q\n' "$status" "$out" "$err" >&2
}

# The run printed exactly one greeting line and nothing else, and exited 0;
# sets id to the printed number.
assert_greeting() {
	[[ $status -eq 0 && -z $err && $out =~ $GREETING ]] || {
		show
		fail "expected exactly one greeting line, no stderr, exit 0${1:+ ($1)}"
	}
	id=${BASH_REMATCH[1]}
}

# refusal_line CODE: sets line to the error line a refusal with CODE
# prints, its line end the target's.
refusal_line() {
	line="ERROR; return code from pthread_create() is $1$NL"
}

# assert_refused CODE: the run printed exactly the error line, exit 255.
assert_refused() {
	local line
	refusal_line "$1"
	[[ $status -eq 255 && -z $err && $out == "$line" ]] || {
		show
		fail "expected exactly the error line with $1, no stderr, exit 255"
	}
}

assert_logged() {
	grep -qxF "$1" "$STEER_LOG" ||
		fail "the steering library did not log '$1': $(cat "$STEER_LOG")"
}

# assert_one_write SINK: the trace, written by strace to
# $BATS_TEST_TMPDIR/trace, holds exactly one call that writes to fd 1,
# and it writes the whole greeting: a write(2), or a writev(2) whose
# strings joined make the greeting (musl writes so); strace shows the
# newline as \n. Cygwin's strace shows a write's length alone, so there
# the bytes are what reached the sink, a terminal's CR taken out.
assert_one_write() {
	local line calls=() call text rest sunk
	# Read by bash alone: the memory scan judges a thousand traces.
	while IFS= read -r line; do
		[[ ! $line =~ writev?\(1, ]] || calls+=("$line")
	done <"$BATS_TEST_TMPDIR/trace"
	((${#calls[@]} == 1)) ||
		fail "expected one write to $1, got: $(printf '%s\n' "${calls[@]}")"
	call=${calls[0]}
	if [[ $HOST == CYGWIN ]]; then
		read_exactly sunk "$BATS_TEST_TMPDIR/out"
		sunk=${sunk//$'\r'/}
		[[ $sunk =~ $GREETING ]] || fail "$1 did not get the greeting: $(printf %q "$sunk")"
		[[ $call =~ write:\ ([0-9]+)\ =\ write\(1,\ [^,]+,\ ([0-9]+)\)$ &&
			${BASH_REMATCH[1]} -eq ${#sunk} && ${BASH_REMATCH[2]} -eq ${#sunk} ]] ||
			fail "the write to $1 is not the whole greeting: $call"
		return
	fi
	text= rest=$call
	while [[ $rest =~ \"([^\"]*)\" ]]; do
		text+=${BASH_REMATCH[1]}
		rest=${rest#*"${BASH_REMATCH[0]}"}
	done
	[[ $text =~ ^${GREETING_TEXT}\\n$ ]] ||
		fail "the write to $1 is not the whole greeting: $call"
	[[ $call =~ \ =\ ([0-9]+)$ && ${BASH_REMATCH[1]} -eq $((${#text} - 1)) ]] ||
		fail "the write to $1 was short: $call"
}

# needs_optimised: skips a build that is not optimised, and so not
# hardened.
needs_optimised() {
	[[ $OPTIMISED == 1 ]] || skip "not an optimised build"
}

# interpreter PROGRAM: the loader the ELF PROGRAM asks for, if any.
interpreter() {
	readelf -lW "$1" | sed -n 's/.*Requesting program interpreter: \(.*\)\]$/\1/p'
}

# named_libraries PROGRAM: a line "NAME PATH" for each library that the
# ELF PROGRAM names, PATH being where its loader finds NAME here.
named_libraries() {
	local loader names name path
	loader=$(interpreter "$1")
	[[ -n $loader ]] || return 0
	names=" $(readelf -dW "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | xargs) "
	"$loader" --list "$1" | sed -n 's/^[[:space:]]*\([^ ]*\) => \(\/[^ ]*\) (0x.*/\1 \2/p' |
		while read -r name path; do
			[[ $names != *" $name "* ]] || echo "$name $path"
		done
}

# make_package GENERATOR: cpack makes this build's package of that kind
# in the current directory; sets made to its one file.
make_package() {
	[[ " $PACKAGES " == *" $1 "* ]] ||
		skip "this build makes no $1 package: $PACKAGES_NOTE"
	needs_cpack "$1"
	"$CPACK" --config "$CPACK_CONFIG" -G "$1" -B . >cpack.log 2>&1 ||
		fail "cpack: $(cat cpack.log)"
	local suffix files
	suffix=$(package_suffix "$1")
	files=(*."$suffix")
	[[ ${#files[@]} -eq 1 && -f ${files[0]} ]] || fail "expected one .$suffix: ${files[*]}"
	made=${files[0]}
}

# needs_cpack GENERATOR...: needs what cpack runs to make those packages:
# for a .deb, file and dpkg-shlibdeps, which find its dependencies; for an
# .rpm, rpmbuild.
needs_cpack() {
	local generator
	for generator in "$@"; do
		case $generator in
		DEB)
			needs file
			needs dpkg-shlibdeps
			;;
		RPM) needs rpmbuild ;;
		esac
	done
}

# build_command DIR: the shell command that builds this build's packages
# in DIR, run in a copy of the source: the user's own steps, with nothing
# set for reproducibility, and the toolchain named as the copy holds it.
build_command() {
	local toolchain=()
	[[ -z $TOOLCHAIN ]] || toolchain=(--toolchain "${TOOLCHAIN#"$SOURCE_DIR"/}")
	printf '%q ' cmake -S . -B "$1" -DBUILD_TESTING=OFF "${toolchain[@]}"
	printf '&& cmake --build %q && cd %q && cpack' "$1" "$1"
}

# package_suffix GENERATOR: the ending of the file cpack's GENERATOR makes.
package_suffix() {
	case $1 in
	DEB) echo deb ;;
	RPM) echo rpm ;;
	TGZ) echo tar.gz ;;
	ZIP) echo zip ;;
	esac
}

# package_patterns DIR: a file pattern for each package this build makes,
# in DIR, one a line.
package_patterns() {
	local generator
	for generator in $PACKAGES; do
		echo "$1/*.$(package_suffix "$generator")"
	done
}

# assert_same_packages MINE THEIRS HOW: MINE holds one file of each
# package this build makes, and THEIRS the same bytes; HOW says how THEIRS
# was built.
assert_same_packages() {
	local pattern found name
	while read -r pattern; do
		found=($pattern)
		[[ ${#found[@]} -eq 1 && -f ${found[0]} ]] || fail "expected one $pattern, got: ${found[*]}"
		name=${found[0]##*/}
		cmp -s "$1/$name" "$2/$name" ||
			fail "$name differs $3: $(diffoscope --text - "$1/$name" "$2/$name" | head -60)"
	done < <(package_patterns "$1")
}

# source_copy DIR: in the current folder, the source as it is now, without
# any build tree: the files git tracks or would, or everything outside git
# but the build folders .gitignore names; and of those, none in this
# build's own tree or in any folder that holds a CMakeCache.txt, whatever
# their names.
source_copy() {
	local to=$PWD/$1 tree=${BINARY_DIR#"$SOURCE_DIR"/}
	mkdir "$to"
	if git -C "$SOURCE_DIR" rev-parse --show-toplevel >/dev/null 2>&1; then
		git -C "$SOURCE_DIR" ls-files -z --cached --others --exclude-standard |
			not_built | (cd "$SOURCE_DIR" && xargs -0 -r cp --parents -t "$to")
	else
		tar -C "$SOURCE_DIR" --exclude='./build*' --exclude="./$tree" \
			--exclude-tag-all=CMakeCache.txt -cf - . | tar -C "$to" -xf -
	fi
}

# not_built: of the NUL-ended paths in SOURCE_DIR it reads, those in no
# build tree.
not_built() {
	local path
	local -A built=()
	while IFS= read -r -d '' path; do
		[[ $path != */* ]] || ! in_build "${path%/*}" || continue
		printf '%s\0' "$path"
	done
}

# in_build DIR: the folder DIR in SOURCE_DIR is a build tree, or in one;
# the answers are kept in not_built's built, each folder looked at once.
in_build() {
	local parent=.
	[[ $1 != */* ]] || parent=${1%/*}
	if [[ -z ${built[$1]:-} ]]; then
		built[$1]=0
		if { [[ $parent != . ]] && in_build "$parent"; } ||
			[[ -f $SOURCE_DIR/$1/CMakeCache.txt || $SOURCE_DIR/$1 -ef $BINARY_DIR ]]; then
			built[$1]=1
		fi
	fi
	((built[$1]))
}

# toolchain_args: sets toolchain to what cmake takes to configure with
# this build's toolchain file, if any.
toolchain_args() {
	toolchain=()
	[[ -z $TOOLCHAIN ]] || toolchain=(--toolchain "$TOOLCHAIN")
}

# scratch_build SOURCE BUILD [ARG...]: configures SOURCE in BUILD, a tree
# of the test's own, with this build's toolchain and ARG, and builds it;
# the build tree the tests were given is left as it is.
scratch_build() {
	local source=$1 build=$2 toolchain
	shift 2
	toolchain_args
	{
		cmake -S "$source" -B "$build" "${toolchain[@]}" "$@" &&
			cmake --build "$build" --parallel
	} >"$build.log" 2>&1 || fail "the build in $build failed: $(cat "$build.log")"
}
