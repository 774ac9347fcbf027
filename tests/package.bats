# SPDX-License-Identifier: MIT
# The packages that cpack makes in the build tree.

load helpers

setup() {
	cd "$BATS_TEST_TMPDIR"
}

# The release archives, named for their targets: where, and the name.
archives=(
	"musl@*   | hello-thread-$VERSION-linux-x86_64-musl.tar.gz"
	"msvcrt@* | hello-thread-$VERSION-windows-x86_64.zip"
)

# holder PATH: the Debian package that holds the library at PATH, which
# it may list under /lib or under /usr/lib, or PATH itself if none does.
holder() {
	local path
	for path in "$1" "/usr$1" "${1#/usr}"; do
		dpkg -S "$path" 2>/dev/null | sed 's/[:,].*//' | grep . && return
	done
	echo "$1"
}

@test "the .deb carries the program, its gzipped manual page and its control fields" {
	make_package DEB deb
	deb=$made

	contents=$(dpkg-deb -c "$deb")
	for path in ./usr/bin/hello-thread ./usr/share/man/man1/hello-thread.1.gz \
		./usr/share/doc/hello-thread/README.md; do
		grep -qE " $path\$" <<<"$contents" || fail "no $path in: $contents"
	done

	[[ $(dpkg-deb -f "$deb" Package) == hello-thread ]] || fail "Package"
	[[ $(dpkg-deb -f "$deb" Version) == "$VERSION" ]] || fail "Version"
	[[ $(dpkg-deb -f "$deb" Architecture) == $(dpkg --print-architecture) ]] ||
		fail "Architecture"
	[[ -n $(dpkg-deb -f "$deb" Maintainer) ]] || fail "Maintainer"
	[[ -n $(dpkg-deb -f "$deb" Description) ]] || fail "Description"

	dpkg-deb -x "$deb" root
	# Depends names exactly the packages that hold the libraries the
	# program names: libc6, and libgcc-s1 for glibc's unwinder.
	depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort -u | xargs)
	holders=$(named_libraries root/usr/bin/hello-thread | while read -r _ path; do
		holder "$path"
	done | sort -u | xargs)
	[[ -n $holders && $depends == "$holders" ]] ||
		fail "Depends names $depends; the program's libraries are in: $holders"
	gzip -t root/usr/share/man/man1/hello-thread.1.gz || fail "man page not gzip"
	grep -qx 'License: MIT' root/usr/share/doc/hello-thread/copyright ||
		fail "no MIT licence in the copyright file"
	PROGRAM=root/usr/bin/hello-thread to_pipe hello
	assert_greeting "the unpacked program"
}

@test "the .rpm carries the program, its gzipped manual page and its licence" {
	make_package RPM rpm
	rpm=$made
	[[ $rpm == "hello-thread-$VERSION-1.$(uname -m).rpm" ]] || fail "named $rpm"

	query() { rpm -qp --queryformat "%{$1}" "$rpm"; }
	[[ $(query LICENSE) == MIT ]] || fail "License: $(query LICENSE)"
	[[ $(query VERSION) == "$VERSION" ]] || fail "Version: $(query VERSION)"
	[[ -n $(query PACKAGER) && $(query PACKAGER) != "(none)" ]] || fail "no Packager"

	mkdir root
	rpm2cpio "$rpm" | (cd root && cpio -idm --quiet) || fail "rpm2cpio | cpio"
	# Requires names each library the program names.
	requires=$(rpm -qp --requires "$rpm")
	while read -r name _; do
		grep -q "^$name(" <<<"$requires" || fail "Requires lacks $name: $requires"
	done < <(named_libraries root/usr/bin/hello-thread)
	for path in usr/share/doc/hello-thread/LICENSE usr/share/doc/hello-thread/README.md; do
		[[ -f root/$path ]] || fail "no $path"
	done
	gzip -t root/usr/share/man/man1/hello-thread.1.gz || fail "man page not gzip"
	PROGRAM=root/usr/bin/hello-thread to_pipe hello
	assert_greeting "the unpacked program"
}

@test "the tarball carries the program, its manual page, README and licence" {
	make_package TGZ tar.gz
	tarball=$made
	rows_here archives
	[[ ${#rows[@]} -eq 0 || $tarball == "${rows[0]}" ]] ||
		fail "expected ${rows[0]}, got $tarball"
	mkdir root && tar -xzf "$tarball" -C root --strip-components=1
	if [[ $LINKAGE == static ]]; then
		! readelf -lW root/bin/hello-thread | grep -q INTERP ||
			fail "the tarball's program is not static"
	fi
	for path in share/man/man1/hello-thread.1 share/doc/hello-thread/README.md \
		share/doc/hello-thread/LICENSE; do
		[[ -f root/$path ]] || fail "no $path"
	done
	PROGRAM=root/bin/hello-thread to_pipe hello
	assert_greeting "the unpacked program"
}

@test "the Windows zip holds the program, README and licence, and the program runs alone" {
	make_package ZIP zip
	rows_here archives
	[[ $made == "${rows[0]}" ]] || fail "named $made"
	mkdir root && (cd root && cmake -E tar xf "../$made") || fail "cannot unpack $made"
	listing=$(cd root && find . -type f | sort | xargs)
	folder=./${made%.zip}
	[[ $listing == "$folder/LICENSE $folder/README.md $folder/hello-thread.exe" ]] ||
		fail "expected the program, README.md and LICENSE in one folder: $listing"
	mkdir alone && cp "root/$folder/hello-thread.exe" alone/
	PROGRAM=alone/hello-thread.exe to_pipe hello
	assert_greeting "the unpacked program, alone in its folder"
}
