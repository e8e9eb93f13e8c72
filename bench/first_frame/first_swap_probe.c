// Loaded into a GL program under test (LD_PRELOAD, and for SDL programs also
// as SDL's GL library, since SDL looks its functions up in the library it
// opened, the swap through glXGetProcAddress): at the first buffer swap it waits until the X server has taken
// the image, writes the time and the process's resident memory to the file
// named by QUILLMERE_FIRST_SWAP_REPORT, and ends the process. The same
// definition of "first frame on screen" for every program, ours or not.
#define _GNU_SOURCE
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

typedef void (*swap_function)(Display*, GLXDrawable);

// Marks on the way to the first frame, in nanoseconds of the monotonic
// clock: the libraries loaded and their constructors run (the probe's own
// constructor), the program's start, and for SDL programs the return of
// SDL_Init, SDL_CreateWindow and SDL_GL_CreateContext and the entry of the
// first SDL_GL_SwapWindow (the frame built and handed to the driver).
enum { kLoaded, kMain, kSdlInit, kWindow, kContext, kSwapCalled, kMarks };
static const char* const kMarkNames[kMarks] = {"loaded", "main", "sdl_init", "window", "context", "swap_called"};
static long long g_marks[kMarks];

static long long now_ns(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

static void mark(int which) {
  if (g_marks[which] == 0) g_marks[which] = now_ns();
}

__attribute__((constructor)) static void probe_loaded(void) { mark(kLoaded); }

typedef int (*start_main_function)(int (*)(int, char**, char**), int, char**, void (*)(void), void (*)(void),
                                   void (*)(void), void*);
static int (*g_main)(int, char**, char**);
static int marked_main(int argc, char** argv, char** envp) {
  mark(kMain);
  return g_main(argc, argv, envp);
}
int __libc_start_main(int (*main)(int, char**, char**), int argc, char** argv, void (*init)(void),
                      void (*fini)(void), void (*rtld_fini)(void), void* stack_end) {
  start_main_function real = (start_main_function)dlsym(RTLD_NEXT, "__libc_start_main");
  g_main = main;
  return real(marked_main, argc, argv, init, fini, rtld_fini, stack_end);
}

// SDL's calls are looked up when first made, through the program's own
// link to SDL; a program without SDL never makes them.
typedef int (*sdl_init_function)(unsigned);
int SDL_Init(unsigned flags) {
  const int result = ((sdl_init_function)dlsym(RTLD_NEXT, "SDL_Init"))(flags);
  mark(kSdlInit);
  return result;
}
typedef void* (*sdl_create_window_function)(const char*, int, int, int, int, unsigned);
void* SDL_CreateWindow(const char* title, int x, int y, int w, int h, unsigned flags) {
  void* window = ((sdl_create_window_function)dlsym(RTLD_NEXT, "SDL_CreateWindow"))(title, x, y, w, h, flags);
  mark(kWindow);
  return window;
}
typedef void* (*sdl_create_context_function)(void*);
void* SDL_GL_CreateContext(void* window) {
  void* context = ((sdl_create_context_function)dlsym(RTLD_NEXT, "SDL_GL_CreateContext"))(window);
  mark(kContext);
  return context;
}
typedef void (*sdl_swap_function)(void*);
void SDL_GL_SwapWindow(void* window) {
  mark(kSwapCalled);
  ((sdl_swap_function)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"))(window);
}
typedef void (*(*lookup_function)(const GLubyte*))(void);

// The graphics driver's own libraries: Mesa's drivers and LLVM with what
// they alone bring, the GL dispatch and the DRM and GLX protocol helpers.
static int is_driver_library(const char* path) {
  static const char* const names[] = {"/dri/",      "libLLVM",  "libGL",     "libgallium", "libglapi",
                                      "libdrm",     "libz3",    "libsensors", "libelf",    "libxcb-dri",
                                      "libxcb-glx", "libxcb-present", "libxcb-sync", "libxshmfence",
                                      "libedit",    "libvulkan", "libEGL",   "libgbm",    "libwayland"};
  for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
    if (strstr(path, names[i]) != NULL) return 1;
  }
  return 0;
}

static int is_shared_memory(const char* path) {
  return strncmp(path, "/SYSV", 5) == 0 || strncmp(path, "/dev/shm/", 9) == 0 || strncmp(path, "/memfd:", 7) == 0;
}

static int is_font(const char* path) {
  const char* dot = strrchr(path, '.');
  return dot != NULL && (strcmp(dot, ".ttf") == 0 || strcmp(dot, ".otf") == 0 || strcmp(dot, ".ttc") == 0);
}

// One line per mapping's resident kilobytes ("map KB PATH"), then the
// totals by kind.
static void write_memory(FILE* out) {
  FILE* smaps = fopen("/proc/self/smaps", "r");
  if (smaps == NULL) return;
  char line[4096];
  char path[4096] = "";
  long driver = 0, libraries = 0, fonts = 0, anonymous = 0, shared = 0, total = 0;
  while (fgets(line, sizeof line, smaps) != NULL) {
    unsigned long start = 0, end = 0;
    int offset = 0;
    if (sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &start, &end, &offset) == 2 && offset > 0) {
      snprintf(path, sizeof path, "%s", line + offset);
      path[strcspn(path, "\n")] = '\0';
      continue;
    }
    long kb = 0;
    if (sscanf(line, "Rss: %ld kB", &kb) != 1 || kb == 0) continue;
    total += kb;
    if (path[0] == '\0' || path[0] == '[') {
      anonymous += kb;
    } else if (is_shared_memory(path)) {
      shared += kb;
    } else if (is_driver_library(path)) {
      driver += kb;
    } else if (is_font(path)) {
      fonts += kb;
    } else {
      libraries += kb;
    }
    fprintf(out, "map %ld %s\n", kb, path[0] != '\0' ? path : "[anonymous]");
  }
  fclose(smaps);
  // The C library's heap: the blocks in use (ours and the driver's) and the
  // freed memory it still holds.
  const struct mallinfo2 heap = mallinfo2();
  fprintf(out, "heap_in_use_kb %zu\nheap_free_kb %zu\n", (heap.uordblks + heap.hblkhd) / 1024, heap.fordblks / 1024);
  fprintf(out, "rss_kb %ld\ndriver_libraries_kb %ld\nother_files_kb %ld\nfonts_kb %ld\nanonymous_kb %ld\nshared_kb %ld\n",
          total, driver, libraries, fonts, anonymous, shared);
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  static swap_function real = NULL;
  if (real == NULL) real = (swap_function)dlsym(RTLD_NEXT, "glXSwapBuffers");
  if (real != NULL) real(display, drawable);
  const char* report = getenv("QUILLMERE_FIRST_SWAP_REPORT");
  if (report == NULL) return;
  // On screen: the server has drawn what the swap sent.
  XSync(display, False);
  const long long swapped = now_ns();
  FILE* out = fopen(report, "w");
  if (out != NULL) {
    fprintf(out, "first_swap_ns %lld\n", swapped);
    for (int i = 0; i < kMarks; ++i) {
      if (g_marks[i] != 0) fprintf(out, "mark_%s_ns %lld\n", kMarkNames[i], g_marks[i]);
    }
    // The processor time spent to get here, which a loaded machine disturbs
    // less than the wall time: the whole process's, and the swapping thread's.
    struct rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) == 0) {
      const long long us = (long long)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL +
                           usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
      fprintf(out, "process_cpu_us %lld\n", us);
    }
    struct timespec thread_cpu;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &thread_cpu) == 0) {
      fprintf(out, "thread_cpu_us %lld\n", (long long)thread_cpu.tv_sec * 1000000LL + thread_cpu.tv_nsec / 1000);
    }
    write_memory(out);
    fclose(out);
  }
  _exit(0);
}

// SDL asks for the swap by name: it gets the one above.
static void (*look_up(const char* lookup_name, const GLubyte* name))(void) {
  if (strcmp((const char*)name, "glXSwapBuffers") == 0) return (void (*)(void))glXSwapBuffers;
  lookup_function real = (lookup_function)dlsym(RTLD_NEXT, lookup_name);
  return real != NULL ? real(name) : NULL;
}

void (*glXGetProcAddressARB(const GLubyte* name))(void) { return look_up("glXGetProcAddressARB", name); }
void (*glXGetProcAddress(const GLubyte* name))(void) { return look_up("glXGetProcAddress", name); }
