/* SPDX-License-Identifier: MIT */
/* The floor: a process that does nothing, built static against musl. */
int main(void)
{
	return 0;
}
