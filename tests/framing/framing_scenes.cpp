/*
 * framing_scenes - scenes written the way programs from elsewhere draw
 * them, for the tests of framing: each draws an orange object 40 units off
 * the camera's target, so that only framing brings it into view.
 *
 * Argument: the scene.
 *   gears      three gears compiled into display lists, as the classic demo
 *   offset     a cube with its outline drawn over it under glPolygonOffset
 *   shadow     a pass from a light's view with its own projection and
 *              modelview before the scene (as shadow maps are made)
 *   select     the draw function picks with glRenderMode(GL_SELECT) first
 *   query      the draw function counts the cube's samples with its own
 *              occlusion query, read back at the next frame
 *   near       q4v_SetPerspective(45, 1000, 3): a cube of side 0.5
 *   far        q4v_SetPerspective(45, 100, 0.1): cubes at 0 and 176 apart
 *   mesh=N     an N x N surface of 2 N N triangles in glBegin(GL_TRIANGLES)
 *   smesh=N    the same, drawn with a shader program of the draw function's
 *   ownproj    the cube drawn under a projection the draw function loads
 *   shaders    the cube drawn with a shader program of the draw function's
 *   shaders_select  the same, picked with glRenderMode(GL_SELECT) first
 *   unbind     glUseProgram(0) before the cube, as careful programs do
 *   bounds     a cube of side 2, with q4v_SetSceneBounds given a sphere of
 *              radius 10 about it; key 0 forgets the sphere
 * A second argument "F,U" sets the offset scene's glPolygonOffset.
 * The camera looks at the origin from theta 0.6, phi 0.45, distance 10.
 */
#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "q4v.h"

static const char *scene = "offset";
static GLuint gear_lists[3];
static GLuint query;
static GLuint shader;
static int query_pending;
static int mesh_n;
static float offset_factor = 1.0f, offset_units = 1.0f;
static const double kOff = 40.0;  // how far off the target the scene stands

static void orange(void) {
    Color c = {1.0f, 0.55f, 0.1f, 1};
    q4v_Material(&c, 0.3f, 0.8f, 0.2f, 0.3f, 1);
}

static void gear(GLfloat inner, GLfloat outer, GLfloat width, GLint teeth, GLfloat depth) {
    GLfloat r0 = inner, r1 = outer - depth / 2, r2 = outer + depth / 2;
    GLfloat da = 2 * M_PI / teeth / 4;
    for (int side = -1; side <= 1; side += 2) {
        GLfloat z = side * width * 0.5f;
        glShadeModel(GL_FLAT);
        glNormal3f(0, 0, side);
        glBegin(GL_QUAD_STRIP);
        for (int i = 0; i <= teeth; i++) {
            GLfloat a = i * 2 * M_PI / teeth;
            glVertex3f(r0 * cos(a), r0 * sin(a), z);
            glVertex3f(r1 * cos(a), r1 * sin(a), z);
            if (i < teeth) {
                glVertex3f(r0 * cos(a), r0 * sin(a), z);
                glVertex3f(r1 * cos(a + 3 * da), r1 * sin(a + 3 * da), z);
            }
        }
        glEnd();
        glBegin(GL_QUADS);
        for (int i = 0; i < teeth; i++) {
            GLfloat a = i * 2 * M_PI / teeth;
            glVertex3f(r1 * cos(a), r1 * sin(a), z);
            glVertex3f(r2 * cos(a + da), r2 * sin(a + da), z);
            glVertex3f(r2 * cos(a + 2 * da), r2 * sin(a + 2 * da), z);
            glVertex3f(r1 * cos(a + 3 * da), r1 * sin(a + 3 * da), z);
        }
        glEnd();
    }
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i < teeth; i++) {
        GLfloat a = i * 2 * M_PI / teeth;
        glNormal3f(cos(a), sin(a), 0);
        glVertex3f(r1 * cos(a), r1 * sin(a), width * 0.5f);
        glVertex3f(r1 * cos(a), r1 * sin(a), -width * 0.5f);
        glNormal3f(cos(a + da), sin(a + da), 0);
        glVertex3f(r2 * cos(a + da), r2 * sin(a + da), width * 0.5f);
        glVertex3f(r2 * cos(a + da), r2 * sin(a + da), -width * 0.5f);
    }
    glVertex3f(r1, 0, width * 0.5f);
    glVertex3f(r1, 0, -width * 0.5f);
    glEnd();
    glShadeModel(GL_SMOOTH);
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i <= teeth; i++) {
        GLfloat a = i * 2 * M_PI / teeth;
        glNormal3f(-cos(a), -sin(a), 0);
        glVertex3f(r0 * cos(a), r0 * sin(a), -width * 0.5f);
        glVertex3f(r0 * cos(a), r0 * sin(a), width * 0.5f);
    }
    glEnd();
}

static void init(void) {
    if (std::strcmp(scene, "gears") == 0) {
        static const float sizes[3][5] = {{1.0f, 4.0f, 1.0f, 20, 0.7f},
                                          {0.5f, 2.0f, 2.0f, 10, 0.7f},
                                          {1.3f, 2.0f, 0.5f, 10, 0.7f}};
        for (int i = 0; i < 3; i++) {
            gear_lists[i] = glGenLists(1);
            glNewList(gear_lists[i], GL_COMPILE);
            orange();
            gear(sizes[i][0], sizes[i][1], sizes[i][2], (GLint)sizes[i][3], sizes[i][4]);
            glEndList();
        }
    } else if (std::strcmp(scene, "query") == 0) {
        glGenQueries(1, &query);
    }
    if (std::strncmp(scene, "shaders", 7) == 0 || std::strncmp(scene, "smesh=", 6) == 0) {
        static const char *vs = "#version 120\nvoid main() { gl_Position = ftransform(); }\n";
        static const char *fs =
            "#version 120\nvoid main() { gl_FragColor = vec4(1.0, 0.55, 0.1, 1.0); }\n";
        GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER);
        glShaderSource(v, 1, &vs, NULL);
        glShaderSource(f, 1, &fs, NULL);
        glCompileShader(v);
        glCompileShader(f);
        shader = glCreateProgram();
        glAttachShader(shader, v);
        glAttachShader(shader, f);
        glLinkProgram(shader);
    }
}

static void forget_bounds(void) {
    q4v_SetSceneBounds(NULL, 0);
    std::printf("forgotten\n");
    std::fflush(stdout);
}

static void cube_at(double x, double y, double z, double side) {
    glPushMatrix();
    glTranslated(x, y, z);
    glutSolidCube(side);
    glPopMatrix();
}

// A pick under the pointer at the window's centre, as picking code does:
// the projection narrowed by gluPickMatrix, the cube named 1.
static void pick(void) {
    static GLuint hits[64];
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glSelectBuffer(64, hits);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(1);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPickMatrix(viewport[2] / 2.0, viewport[3] / 2.0, 5, 5, viewport);
    gluPerspective(40, 1.5, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    cube_at(0, kOff, 0, 2);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopName();
    glRenderMode(GL_RENDER);
}

static void mesh(void) {
    double step = 8.0 / mesh_n;
    glNormal3f(0, 0, 1);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < mesh_n; i++) {
        for (int j = 0; j < mesh_n; j++) {
            double x0 = -4 + i * step, y0 = kOff - 4 + j * step;
            double x1 = x0 + step, y1 = y0 + step;
            double z = 0.3 * std::sin(x0) * std::cos(y0 - kOff);
            glVertex3d(x0, y0, z);
            glVertex3d(x1, y0, z);
            glVertex3d(x1, y1, z);
            glVertex3d(x0, y0, z);
            glVertex3d(x1, y1, z);
            glVertex3d(x0, y1, z);
        }
    }
    glEnd();
}

static void Draw(void) {
    orange();
    if (std::strcmp(scene, "gears") == 0) {
        glPushMatrix();
        glTranslated(0, kOff, 0);
        glRotated(90, 1, 0, 0);
        glPushMatrix();
        glTranslated(-3, -2, 0);
        glCallList(gear_lists[0]);
        glPopMatrix();
        glPushMatrix();
        glTranslated(3.1, -2, 0);
        glRotated(-9, 0, 0, 1);
        glCallList(gear_lists[1]);
        glPopMatrix();
        glPushMatrix();
        glTranslated(-3.1, 4.2, 0);
        glRotated(-25, 0, 0, 1);
        glCallList(gear_lists[2]);
        glPopMatrix();
        glPopMatrix();
    } else if (std::strcmp(scene, "offset") == 0) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(offset_factor, offset_units);
        cube_at(0, kOff, 0, 2);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_LIGHTING);
        glColor3f(0, 0, 0);
        glPushMatrix();
        glTranslated(0, kOff, 0);
        glutWireCube(2);
        glPopMatrix();
        glEnable(GL_LIGHTING);
    } else if (std::strcmp(scene, "shadow") == 0) {
        // The light's view: its own projection and modelview, drawn into
        // the depth buffer only, then cleared as a shadow-map pass would.
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        gluPerspective(30, 1, 60, 140);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        gluLookAt(60, kOff + 60, 60, 0, kOff, 0, 0, 0, 1);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        cube_at(0, kOff, 0, 2);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glClear(GL_DEPTH_BUFFER_BIT);
        cube_at(0, kOff, 0, 2);
    } else if (std::strcmp(scene, "select") == 0) {
        pick();
        cube_at(0, kOff, 0, 2);
    } else if (std::strcmp(scene, "query") == 0) {
        if (query_pending) {
            GLuint samples = 0;
            glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
            query_pending = 0;
        }
        glBeginQuery(GL_SAMPLES_PASSED, query);
        cube_at(0, kOff, 0, 2);
        glEndQuery(GL_SAMPLES_PASSED);
        query_pending = 1;
    } else if (std::strcmp(scene, "near") == 0) {
        cube_at(0, kOff, 0, 0.5);
    } else if (std::strcmp(scene, "far") == 0) {
        cube_at(0, kOff, 0, 2);
        cube_at(0, kOff + 176, 0, 2);
    } else if (mesh_n > 0) {
        if (shader) glUseProgram(shader);
        mesh();
        glUseProgram(0);
    } else if (std::strcmp(scene, "ownproj") == 0) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        gluPerspective(40, 1.5, 1, 100);
        glMatrixMode(GL_MODELVIEW);
        cube_at(0, kOff, 0, 2);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    } else if (std::strncmp(scene, "shaders", 7) == 0) {
        if (std::strcmp(scene, "shaders_select") == 0) pick();
        glUseProgram(shader);
        cube_at(0, kOff, 0, 2);
        glUseProgram(0);
    } else if (std::strcmp(scene, "bounds") == 0) {
        cube_at(0, kOff, 0, 2);
    } else if (std::strcmp(scene, "unbind") == 0) {
        glUseProgram(0);
        cube_at(0, kOff, 0, 2);
    }
}

int main(int argc, char **argv) {
    Point3 target = {0, 0, 0};
    if (argc > 1) scene = argv[1];
    if (std::strncmp(scene, "mesh=", 5) == 0) mesh_n = std::atoi(scene + 5);
    if (std::strncmp(scene, "smesh=", 6) == 0) mesh_n = std::atoi(scene + 6);
    if (argc > 2) std::sscanf(argv[2], "%f,%f", &offset_factor, &offset_units);
    q4v_InitWindow(argv[0], 768, 512);
    q4v_SetCameraSpheric(0.6, 0.45, 10, &target);
    q4v_SetLightDirection(-0.4f, -0.3f, -1.0f);
    if (std::strcmp(scene, "near") == 0) q4v_SetPerspective(45, 1000, 3);
    if (std::strcmp(scene, "far") == 0) q4v_SetPerspective(45, 100, 0.1f);
    if (std::strcmp(scene, "bounds") == 0) {
        Point3 centre = {0, kOff, 0};
        q4v_SetSceneBounds(&centre, 10);
        q4v_SetKeyAction('0', forget_bounds, "forget the scene's sphere");
    }
    q4v_SetInitFunction(init);
    q4v_SetDrawFunction(Draw);
    return q4v_MainStart();
}
