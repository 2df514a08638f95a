#ifndef GR_EGL_STATE_H
#define GR_EGL_STATE_H

#include "gr/Rect.h"
#include "lang/Hashtable.h"
#include "math/float4x4.h"

/**
 * Mirror of the GL server state that the device believes to be current.
 *
 * Every state change of the GL back end goes through sm_current: the call
 * site compares the wanted value with the mirrored one, makes the GL call
 * only when they differ and updates the mirror. The rule per kind of state:
 * - capabilities: setEnabled(cap, on), or the table entry and
 *   glEnable/glDisable; 2D texturing is mirrored per texture unit under the
 *   key GL_TEXTURE_2D + unit (textureKey()), while GL is always called with
 *   GL_TEXTURE_2D on the active unit;
 * - active and client active texture unit, front face, depth function,
 *   depth mask, line width, clear colour (four components), blend factors
 *   (both): compare with the field, store and call;
 * - texture binding: the slot of the active unit (bindTexture());
 * - viewport and scissor: compared as x, y, width and height, stored as
 *   (x, y, x + width, y + height);
 * - client arrays: the flag of the array (texture coordinates: of the client
 *   active unit), glEnableClientState/glDisableClientState on a change;
 * - matrices: set matrixModeRequested, then loadMatrixf().
 * The current colour, texture environment, light and material parameters,
 * pixel store, framebuffer bindings and the clear, draw, upload and finish
 * calls are not mirrored.
 *
 * A device starts on a new GL context, which starts from GL's initial state
 * and may hand out the names of deleted objects again, so the device's
 * constructor and destructor reset the mirror to its presets (reset(),
 * release()). Deleting textures and buffers goes through deleteTextures()
 * and deleteBuffers(), which forget the deleted names in the bindings and
 * zero the caller's names.
 *
 * Renderer thread only; not locked.
 */
class EGL_State
{
public:
    /** Number of texture units mirrored. */
    enum { TEXTURE_UNITS = 8 };

    /** Slots of the matrix cache: model-view, projection, then the texture matrix of each unit. */
    enum
    {
        MATRIX_MODELVIEW = 0,
        MATRIX_PROJECTION = 1,
        MATRIX_TEXTURE0 = 2,
        MATRIX_COUNT = MATRIX_TEXTURE0 + TEXTURE_UNITS
    };

    /** Capability on/off, keyed by GL enum (2D texturing per unit: textureKey()). A missing key reads as off. */
    lang::Hashtable<unsigned int, bool> capabilities;
    /** Cached matrices in the engine's row-major order. */
    math::float4x4 matrices[MATRIX_COUNT];
    /** Last glViewport as (x, y, x + width, y + height); preset (-10000, -10000, 10000, 10000). */
    gr::Rect viewport;
    /** Last glScissor, same form and preset. */
    gr::Rect scissor;
    unsigned clientActiveTexture;
    unsigned activeTexture;
    /** GL_TEXTURE_2D binding of each unit. */
    unsigned boundTexture[TEXTURE_UNITS];
    unsigned blendSource;
    unsigned blendDestination;
    /** Preset 0, which no real depth function equals. */
    unsigned depthFunc;
    unsigned frontFace;
    /** The matrix mode GL has. */
    unsigned matrixMode;
    /** The matrix mode the next loadMatrixf() is for. */
    unsigned matrixModeRequested;
    bool vertexArray;
    bool normalArray;
    bool colorArray;
    bool pointSizeArray;
    /** GL_TEXTURE_COORD_ARRAY of each client texture unit. */
    bool texCoordArray[TEXTURE_UNITS];
    unsigned arrayBuffer;
    unsigned elementArrayBuffer;
    float clearColor[4];
    float lineWidth;
    bool depthMask;

    /** The mirror used by all code. */
    static EGL_State sm_current;
    /** Built and reset like sm_current; never consulted. */
    static EGL_State sm_defaults;

    /** The identity matrix. */
    static const math::float4x4 IDENTITY;

    /** An instance with the presets: OpenGL ES 1.1's initial state, except where told above. */
    EGL_State();
    ~EGL_State();

    EGL_State(const EGL_State&) = delete;
    EGL_State& operator=(const EGL_State&) = delete;

    /** Every field back to its preset (a fresh capability table with the presets). */
    void setPresets();

    /** Whether the mirror holds the capability as enabled (a missing key is inserted as off). */
    bool isEnabled(unsigned cap);

    /**
     * Sets a capability of sm_current: glEnable/glDisable(cap) when the
     * mirror differs. For 2D texturing pass GL_TEXTURE_2D: the key is that
     * of the active unit.
     */
    static void setEnabled(unsigned cap, bool enabled);

    /** The capability key of 2D texturing of the active unit of sm_current. */
    static unsigned textureKey();

    /** glActiveTexture(unit) when it differs (unit is GL_TEXTURE0 + index). */
    static void activeTextureUnit(unsigned unit);

    /** glClientActiveTexture(unit) when it differs. */
    static void clientActiveTextureUnit(unsigned unit);

    /** glBindTexture(GL_TEXTURE_2D, name) when the active unit's binding differs. */
    static void bindTexture(unsigned name);

    /** Deletes n textures: forgets their names in the binding of every unit, glDeleteTextures, and zeroes names[]. */
    static void deleteTextures(int n, unsigned* names);

    /** Deletes n buffers: forgets their names in both buffer bindings, glDeleteBuffers, and zeroes names[]. */
    static void deleteBuffers(int n, unsigned* names);

    /** glBlendFunc when either factor differs. */
    static void blendFunc(unsigned source, unsigned destination);

    /** glDepthFunc when it differs. */
    static void setDepthFunc(unsigned func);

    /** glDepthMask when it differs. */
    static void setDepthMask(bool enabled);

    /** glFrontFace when it differs. */
    static void setFrontFace(unsigned mode);

    /** glLineWidth when it differs. */
    static void setLineWidth(float width);

    /** glClearColor when any component differs. */
    static void setClearColor(const float* rgba);

    /** glViewport when x, y, width or height differ from the mirror. */
    static void setViewport(int x, int y, int width, int height);

    /** glScissor when x, y, width or height differ from the mirror. */
    static void setScissor(int x, int y, int width, int height);

    /**
     * glEnableClientState/glDisableClientState(array) when its flag differs:
     * GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_POINT_SIZE_ARRAY_OES,
     * GL_TEXTURE_COORD_ARRAY (of the client active unit). Other arrays are ignored.
     */
    static void setClientState(unsigned array, bool enabled);

    /** Requests the matrix mode of the next loadMatrixf() (no GL call). */
    static void requestMatrixMode(unsigned mode);

    /**
     * Loads m (16 floats, row-major) into the GL matrix of the requested
     * mode: nothing when the cache slot (model-view, projection, or the
     * active unit's texture matrix) holds the same 64 bytes; otherwise stores
     * it, switches GL's matrix mode when needed and loads the transpose.
     */
    static void loadMatrixf(const float* m);

    /** glBindBuffer for GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER when it differs; other targets are ignored. */
    static void bindBuffer(unsigned target, unsigned buffer);

    /** Both mirrors back to their presets, for a new GL context. */
    static void reset();

    /** Both mirrors back to their presets, freeing their capability entries (the device's destructor). */
    static void release();
};

#endif // GR_EGL_STATE_H
