# SPDX-License-Identifier: MIT
# tests/concern, which runs one bats file for ctest: a case for other
# platforms is reported skipped, with its reason, and never started; the
# others run in bats, each reported in its place.

bats_require_minimum_version 1.5.0
load helpers

# A platform of its own, glibc@Linux, and a file of cases that say where
# they hold; each case that starts leaves its mark in started/.
setup() {
	cd "$BATS_TEST_TMPDIR"
	mkdir started
	printf '%s\n' "RUNTIME='glibc'" "HOST='Linux'" >config.bash
	cat >header.bats <<-EOF
		source "$SOURCE_DIR/tests/only-on.bash"
		source "$BATS_TEST_TMPDIR/config.bash"
	EOF
}

# cases LINE...: the file of cases, after the header.
cases() {
	{ cat header.bats && printf '%s\n' "$@"; } >cases.bats
}

# concern: tests/concern on that file, with bats; sets status and tap.
concern() {
	run --separate-stderr env HT_CONFIG="$BATS_TEST_TMPDIR/config.bash" STARTED="$BATS_TEST_TMPDIR/started" \
		"$SOURCE_DIR/tests/concern" "$BATS" "$BATS_TEST_TMPDIR/cases.bats" "$BATS_TEST_TMPDIR/results/cases.tap"
	tap=$(<results/cases.tap)
}

@test "a case for other platforms: skipped with only_on's reason, never started, the others run" {
	cases '@test "anywhere" { touch "$STARTED/anywhere"; }' \
		"@test \"on musl\" { only_on 'musl@*'; touch \"\$STARTED/musl\"; }" \
		"@test \"on glibc\" { only_on 'glibc@*'; touch \"\$STARTED/glibc\"; }" \
		'@test "on Windows, its body below" {' \
		"	only_on 'msvcrt@*' 'cygwin@Linux'" \
		'	touch "$STARTED/windows"' \
		'}'
	concern
	assert_equal "$status" 0
	assert_equal "$tap" "1..4
ok 1 anywhere
ok 2 on musl # skip a case for musl@*
ok 3 on glibc
ok 4 on Windows, its body below # skip a case for msvcrt@* cygwin@Linux"
	assert_equal "$(ls started | xargs)" "anywhere glibc"
}

@test "a failure among judged skips: reported by its name and number, the cases after it still run" {
	cases "@test \"on musl\" { only_on 'musl@*'; }" \
		"@test \"fails on glibc\" { only_on 'glibc@*' 'musl@*'; false; }" \
		"@test \"on Windows\" { only_on 'msvcrt@*'; }" \
		'@test "after it" { touch "$STARTED/after"; }'
	concern
	assert_equal "$status" 1
	[[ $tap == *$'\nnot ok 2 fails on glibc\n'* && $tap == *$'\nok 3 on Windows # skip a case for msvcrt@*\nok 4 after it' ]] ||
		fail "expected case 2 failed, 3 skipped and 4 passed in their places: $tap"
	assert_file_exists started/after
}

@test "every case for other platforms: all skipped, 77, and bats never started" {
	cases "@test \"on musl\" { only_on 'musl@*'; }" "@test \"on Windows\" { only_on 'msvcrt@*'; }"
	BATS=$BATS_TEST_TMPDIR/bats
	printf '%s\n' '#!/bin/sh' 'touch "$STARTED/bats"; exit 3' >"$BATS"
	chmod +x "$BATS"
	concern
	assert_equal "$status" 77
	assert_equal "$tap" "1..2
ok 1 on musl # skip a case for musl@*
ok 2 on Windows # skip a case for msvcrt@*"
	assert_file_not_exists started/bats
}

@test "a name with a regular expression's characters: that case alone runs, once" {
	cases '@test "on glibc (a|b) [x] . * + ? ^ {1}" { touch "$STARTED/glibc"; }' \
		"@test \"on glibc (a|b) [x] . * + ? ^ {1}, on musl\" { only_on 'musl@*'; }"
	concern
	assert_equal "$status" 0
	assert_equal "$tap" '1..2
ok 1 on glibc (a|b) [x] . * + ? ^ {1}
ok 2 on glibc (a|b) [x] . * + ? ^ {1}, on musl # skip a case for musl@*'
	assert_file_exists started/glibc
}

@test "a case written otherwise, indented: bats runs the whole file, that case too" {
	cases "@test \"on musl\" { only_on 'musl@*'; }" \
		'  @test "indented" { touch "$STARTED/indented"; }'
	concern
	assert_equal "$status" 0
	assert_equal "$tap" '1..2
ok 1 on musl # skip a case for musl@*
ok 2 indented'
	assert_file_exists started/indented
}
