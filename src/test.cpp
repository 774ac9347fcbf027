// SPDX-License-Identifier: MIT
#include <errno.h>
// uClibc-ng defines __GLIBC__ as well, and may lack <execinfo.h>.
#if defined(__GLIBC__) && !defined(__UCLIBC__)
#include <execinfo.h>
#endif
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern "C" void *PrintHello(void *)
{
	pthread_t tid = pthread_self();

	// pthread_t is an integer or a pointer, 32 or 64 bits wide: %lld
	// must be handed a long long.
	printf("Hello World! thread id:  %lld\n", (long long)tid);
	// The flush at exit would come too late to change the status, so the
	// greeting is flushed and checked here. Some C libraries report a
	// failed write only through the error flag.
	if (fflush(stdout) == EOF || ferror(stdout) != 0) {
		(void)fprintf(stderr, "hello-thread: write error: %s\n",
			strerror(errno));
		exit(1);
	}
	pthread_exit(nullptr);
	return nullptr; // not every pthread_exit is declared noreturn
}

int main([[maybe_unused]] int argc, [[maybe_unused]] char *argv[])
{
	// Whatever can run out of memory is done before the worker exists,
	// where a failure is still a clean refusal (docs/design.md). With a
	// buffer of its own, stdout allocates nothing at the first write.
	static char buf[BUFSIZ];
	(void)setvbuf(stdout, buf, _IOFBF, sizeof buf);
#if defined(__GLIBC__) && !defined(__UCLIBC__)
	// glibc's pthread_exit loads its unwinder at first use, and aborts if
	// it cannot; backtrace loads it now, and fails softly (docs/design.md).
	void *frame = nullptr;
	(void)backtrace(&frame, 1);
#endif

	pthread_t myThread;
	int rc = pthread_create(&myThread, nullptr, PrintHello, nullptr);
	if (rc != 0) {
		printf("ERROR; return code from pthread_create() is %d\n", rc);
		return -1;
	}

	// End only this thread: the process lives on until the worker has
	// printed and ended too, and then exits with status 0.
	pthread_exit(nullptr);
}
