/* Runs a command and reports what it cost: user and system CPU seconds and
 * peak resident memory of the process and the children it waited for (from
 * wait4), wall time, and the CPU of each thread as last seen in
 * /proc/PID/task while it ran (sampled every 50 ms, so a thread that ended
 * less than a period before the process is shown with its last sample),
 * and each thread's voluntary and involuntary context switches, seen alike.
 *
 *   proc_watch OUT -- COMMAND [ARGUMENTS...]
 *
 * Writes the child's pid to OUT.pid as soon as it runs (so a script can read
 * /proc/PID/stat at moments of its choosing) and the report to OUT once the
 * child has ended. Exits with the child's exit code (128 + signal when it was
 * killed). A host program: built with the system's C compiler, not mingw.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

struct thread_sample {
    long tid;
    char name[64];
    unsigned long long user_ticks, system_ticks;
    unsigned long long voluntary_switches, involuntary_switches;
};

static struct thread_sample* threads;
static size_t thread_count, thread_capacity;

static struct thread_sample* find_thread(long tid)
{
    for (size_t i = 0; i < thread_count; ++i)
        if (threads[i].tid == tid) return &threads[i];
    if (thread_count == thread_capacity) {
        thread_capacity = thread_capacity ? thread_capacity * 2 : 64;
        threads = realloc(threads, thread_capacity * sizeof *threads);
        if (threads == NULL) {
            perror("proc_watch");
            exit(125);
        }
    }
    struct thread_sample* t = &threads[thread_count++];
    memset(t, 0, sizeof *t);
    t->tid = tid;
    return t;
}

/* One line of /proc/PID/task/TID/stat: the name is in parentheses and may
 * hold spaces; utime and stime are fields 14 and 15. */
static void sample_thread(pid_t pid, long tid)
{
    char path[96], line[1024];
    snprintf(path, sizeof path, "/proc/%ld/task/%ld/stat", (long)pid, tid);
    FILE* f = fopen(path, "r");
    if (f == NULL) return;
    const int got = fgets(line, sizeof line, f) != NULL;
    fclose(f);
    if (!got) return;
    char* open = strchr(line, '(');
    char* close = strrchr(line, ')');
    if (open == NULL || close == NULL || close < open) return;
    unsigned long long user = 0, system = 0;
    /* After ") ": state is field 3, so utime is the 12th field from here. */
    if (sscanf(close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2) return;
    struct thread_sample* t = find_thread(tid);
    size_t n = (size_t)(close - open - 1);
    if (n >= sizeof t->name) n = sizeof t->name - 1;
    memcpy(t->name, open + 1, n);
    t->name[n] = '\0';
    t->user_ticks = user;
    t->system_ticks = system;

    /* Context switches: a thread that waits and wakes often pays for it in
     * the kernel, which shows as system time. */
    snprintf(path, sizeof path, "/proc/%ld/task/%ld/status", (long)pid, tid);
    f = fopen(path, "r");
    if (f == NULL) return;
    while (fgets(line, sizeof line, f) != NULL) {
        unsigned long long count = 0;
        if (sscanf(line, "voluntary_ctxt_switches: %llu", &count) == 1) t->voluntary_switches = count;
        else if (sscanf(line, "nonvoluntary_ctxt_switches: %llu", &count) == 1) t->involuntary_switches = count;
    }
    fclose(f);
}

static void sample_threads(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%ld/task", (long)pid);
    DIR* d = opendir(path);
    if (d == NULL) return;
    struct dirent* e;
    while ((e = readdir(d)) != NULL) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        sample_thread(pid, strtol(e->d_name, NULL, 10));
    }
    closedir(d);
}

static double seconds(struct timeval t) { return (double)t.tv_sec + (double)t.tv_usec / 1e6; }

static double monotonic(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int by_cpu(const void* a, const void* b)
{
    const struct thread_sample* x = a;
    const struct thread_sample* y = b;
    const unsigned long long cx = x->user_ticks + x->system_ticks, cy = y->user_ticks + y->system_ticks;
    return cx < cy ? 1 : cx > cy ? -1 : 0;
}

int main(int argc, char** argv)
{
    if (argc < 4 || strcmp(argv[2], "--") != 0) {
        fprintf(stderr, "usage: proc_watch OUT -- COMMAND [ARGUMENTS...]\n");
        return 126;
    }
    const char* out = argv[1];
    const double start = monotonic();
    const pid_t pid = fork();
    if (pid < 0) {
        perror("proc_watch: fork");
        return 125;
    }
    if (pid == 0) {
        execvp(argv[3], argv + 3);
        perror("proc_watch: exec");
        _exit(127);
    }

    char pid_path[4096], pid_temp[4096];
    snprintf(pid_path, sizeof pid_path, "%s.pid", out);
    snprintf(pid_temp, sizeof pid_temp, "%s.pid.tmp", out);
    FILE* pf = fopen(pid_temp, "w");
    if (pf != NULL) {
        fprintf(pf, "%ld\n", (long)pid);
        fclose(pf);
        rename(pid_temp, pid_path);
    }

    int status = 0;
    struct rusage usage;
    for (;;) {
        sample_threads(pid);
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            perror("proc_watch: wait4");
            return 125;
        }
        const struct timespec period = {0, 50 * 1000 * 1000};
        nanosleep(&period, NULL);
    }
    const double wall = monotonic() - start;

    const long ticks = sysconf(_SC_CLK_TCK);
    FILE* f = fopen(out, "w");
    if (f == NULL) {
        perror("proc_watch: report");
        return 125;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    fprintf(f, "user %.3f\nsystem %.3f\ncpu %.3f\nmaxrss_kib %ld\nwall %.3f\nexit %d\n", seconds(usage.ru_utime),
            seconds(usage.ru_stime), seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss, wall, code);
    qsort(threads, thread_count, sizeof *threads, by_cpu);
    for (size_t i = 0; i < thread_count; ++i)
        fprintf(f, "thread %ld %.2f %.2f %s\n", threads[i].tid, (double)threads[i].user_ticks / ticks,
                (double)threads[i].system_ticks / ticks, threads[i].name);
    for (size_t i = 0; i < thread_count; ++i)
        fprintf(f, "switches %ld %llu %llu\n", threads[i].tid, threads[i].voluntary_switches,
                threads[i].involuntary_switches);
    fclose(f);
    return code;
}
