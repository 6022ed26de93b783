/* The floor the shell benchmark compares the program with: the least a GTK program drawing with
 * OpenGL on a thread of its own must do. It opens a GTK window with a native child area,
 * makes a GLX context for the area on a thread over an X connection of its own (as the
 * program's rendering thread does), clears and swaps once, writes one line to the file that
 * STRUMVANE_TEST_FRAME_TIMES names (the program's frame log) and then draws nothing more: its
 * CPU use from then on is that of an idle GTK window holding a GLX context.
 *
 * Usage: floor_program [width height]
 */
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>

struct Surface {
    char* displayName;
    Window window;
    VisualID visual;
};

static void* drawOnce(void* data) {
    struct Surface* surface = data;
    Display* display = XOpenDisplay(surface->displayName);
    if (display == NULL) {
        fprintf(stderr, "floor: no X display\n");
        exit(1);
    }
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(display, DefaultScreen(display), &count);
    GLXFBConfig chosen = NULL;
    for (int i = 0; i < count && chosen == NULL; ++i) {
        int visual = 0;
        glXGetFBConfigAttrib(display, configs[i], GLX_VISUAL_ID, &visual);
        if ((VisualID)visual == surface->visual) chosen = configs[i];
    }
    if (chosen == NULL) {
        fprintf(stderr, "floor: no GLX configuration for the window's visual\n");
        exit(1);
    }
    GLXContext context = glXCreateNewContext(display, chosen, GLX_RGBA_TYPE, NULL, True);
    XFree(configs);
    if (context == NULL || !glXMakeCurrent(display, surface->window, context)) {
        fprintf(stderr, "floor: no GLX context\n");
        exit(1);
    }
    glClearColor(0.2f, 0.2f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    glXSwapBuffers(display, surface->window);
    XSync(display, False);
    const char* log = getenv("STRUMVANE_TEST_FRAME_TIMES");
    if (log != NULL) {
        FILE* out = fopen(log, "w");
        if (out != NULL) {
            fprintf(out, "# view render overlay present frame\n1 0 0 0 0\n");
            fclose(out);
        }
    }
    return NULL;
}

/* The visual of a double-buffered RGB window with depth and stencil, as the program asks for. */
static GdkVisual* glVisual(GdkScreen* screen, VisualID* id) {
    Display* display = GDK_SCREEN_XDISPLAY(screen);
    int attributes[] = {GLX_RGBA,      GLX_DOUBLEBUFFER, GLX_RED_SIZE,     8, GLX_GREEN_SIZE, 8,
                        GLX_BLUE_SIZE, 8,                GLX_DEPTH_SIZE,   24, GLX_STENCIL_SIZE, 8,
                        None};
    XVisualInfo* info = glXChooseVisual(display, GDK_SCREEN_XNUMBER(screen), attributes);
    if (info == NULL) return NULL;
    *id = info->visualid;
    GdkVisual* visual = gdk_x11_screen_lookup_visual(screen, info->visualid);
    XFree(info);
    return visual;
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const int width = argc > 2 ? atoi(argv[1]) : 1280;
    const int height = argc > 2 ? atoi(argv[2]) : 800;
    GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(top), "Floor");
    gtk_window_set_default_size(GTK_WINDOW(top), width, height);
    g_signal_connect(top, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    GtkWidget* area = gtk_drawing_area_new();
    static struct Surface surface;
    GdkVisual* visual = glVisual(gtk_widget_get_screen(area), &surface.visual);
    if (visual == NULL) {
        fprintf(stderr, "floor: no GLX visual\n");
        return 1;
    }
    gtk_widget_set_visual(area, visual);
    gtk_container_add(GTK_CONTAINER(top), area);
    gtk_widget_show_all(top);
    gtk_widget_realize(area);
    GdkWindow* window = gtk_widget_get_window(area);
    gdk_window_ensure_native(window);
    surface.window = GDK_WINDOW_XID(window);
    surface.displayName = g_strdup(DisplayString(GDK_WINDOW_XDISPLAY(window)));
    gdk_display_flush(gdk_window_get_display(window));
    pthread_t thread;
    pthread_create(&thread, NULL, drawOnce, &surface);
    pthread_detach(thread);
    gtk_main();
    return 0;
}
