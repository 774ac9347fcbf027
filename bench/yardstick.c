/* SPDX-License-Identifier: MIT */
/* The yardstick: the program's thread and output calls in plain C,
 * without what the program adds for a shortage of memory: stdout's own
 * buffer, the unwinder readied by backtrace and libgcc_s linked. */
#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void *PrintHello(void *unused)
{
	(void)unused;
	pthread_t tid = pthread_self();
	printf("Hello World! thread id:  %lld\n", (long long)tid);
	if (fflush(stdout) == EOF || ferror(stdout) != 0) {
		(void)fprintf(stderr, "hello-thread: write error: %s\n",
			strerror(errno));
		exit(1);
	}
	pthread_exit(NULL);
}

int main(void)
{
	pthread_t myThread;
	int rc = pthread_create(&myThread, NULL, PrintHello, NULL);
	if (rc != 0) {
		printf("ERROR; return code from pthread_create() is %d\n", rc);
		return -1;
	}
	pthread_exit(NULL);
}
