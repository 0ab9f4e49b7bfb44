/*
 * Holds the GLSL text of the built-in programs as vertex and fragment pairs. The vertex stages
 * transform the position by ZT_MVPMatrix and hand colour and texture coordinates on as varyings,
 * which the fragment stages combine into the final colour. Varying names must match within a pair
 * or the program will not link. Some sources serve several programs, so check who shares one
 * before editing it.
 */
#include "engine/core/gl/ZTShaders.h"

const char* const ztPositionTextureColor_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main() {
    gl_Position = ZT_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// v_texCoord states mediump itself; without it the lowp default above would apply, too coarse for
// addressing larger textures.
const char* const ztPositionTextureColor_frag = R"(
precision lowp float;

varying vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D ZT_Texture0;

void main() {
    gl_FragColor = v_fragmentColor * texture2D(ZT_Texture0, v_texCoord);
}
)";

// The test uses the texture's own alpha, before the vertex colour is applied, so fading a sprite
// does not change its cut-out shape. With ZT_AlphaValue at 0.5, a sample of 0.5 is discarded and
// 0.6 is kept, whatever the vertex alpha. Discarded fragments write no depth or stencil either.
const char* const ztPositionTextureColorAlphaTest_frag = R"(
precision lowp float;

varying vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D ZT_Texture0;
uniform float ZT_AlphaValue;

void main() {
    vec4 texColor = texture2D(ZT_Texture0, v_texCoord);
    if (texColor.a <= ZT_AlphaValue)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

const char* const ztPositionColor_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;

varying lowp vec4 v_fragmentColor;

void main() {
    gl_Position = ZT_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// Also serves ztPosition_uColor_frag, so both vertex shaders must go on writing v_fragmentColor.
const char* const ztPositionColor_frag = R"(
precision lowp float;

varying vec4 v_fragmentColor;

void main() {
    gl_FragColor = v_fragmentColor;
}
)";

const char* const ztPositionTexture_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying mediump vec2 v_texCoord;

void main() {
    gl_Position = ZT_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const ztPositionTexture_frag = R"(
precision lowp float;

varying mediump vec2 v_texCoord;
uniform sampler2D ZT_Texture0;

void main() {
    gl_FragColor = texture2D(ZT_Texture0, v_texCoord);
}
)";

const char* const ztPositionTexture_uColor_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying mediump vec2 v_texCoord;

void main() {
    gl_Position = ZT_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// One colour tints the whole draw call. Uniforms are zero after linking, so nothing but
// transparent black comes out until u_color is set.
const char* const ztPositionTexture_uColor_frag = R"(
precision lowp float;

uniform vec4 u_color;
varying mediump vec2 v_texCoord;
uniform sampler2D ZT_Texture0;

void main() {
    gl_FragColor = texture2D(ZT_Texture0, v_texCoord) * u_color;
}
)";

// Copies the pointer, not the text: an edit to ztPositionTextureColor_vert reaches the plain,
// alpha-test and A8 programs alike.
const char* const ztPositionTextureA8Color_vert = ztPositionTextureColor_vert;

// An alpha-only texture samples as black in rgb, so rgb comes from the vertex colour alone. Colour
// (1, 0.5, 0, 0.8) with a sample alpha of 0.5 gives (1, 0.5, 0, 0.4).
const char* const ztPositionTextureA8Color_frag = R"(
precision lowp float;

varying vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D ZT_Texture0;

void main() {
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(ZT_Texture0, v_texCoord).a);
}
)";

// gl_PointSize matters only when points are drawn; lines and triangles ignore u_pointSize.
const char* const ztPosition_uColor_vert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;

varying lowp vec4 v_fragmentColor;

void main() {
    gl_Position = ZT_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// The uniform colour reaches the fragment stage as a varying, so the fragment
// shader is the position-colour one.
const char* const ztPosition_uColor_frag = ztPositionColor_frag;

// Premultiplying turns (1, 0.5, 0, 0.5) into (0.5, 0.25, 0, 0.5). The fragment stage then scales
// all four channels by the edge coverage, which keeps the result premultiplied.
const char* const ztPositionLengthTextureColor_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;

varying lowp vec4 v_color;
varying mediump vec2 v_texcoord;

void main() {
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texcoord;
    gl_Position = ZT_MVPMatrix * a_position;
}
)";

// The #extension line must precede every other statement; ZTGLProgram keeps
// leading #extension lines above the lines it prepends.
const char* const ztPositionLengthTextureColor_frag = R"(#extension GL_OES_standard_derivatives : enable

precision lowp float;

varying vec4 v_color;
varying mediump vec2 v_texcoord;

void main() {
    gl_FragColor = v_color * smoothstep(0.0, length(fwidth(v_texcoord)), 1.0 - length(v_texcoord));
}
)";

// A coordinate length of exactly 1 is still drawn at full strength and anything beyond it
// vanishes, whereas the smooth version has already faded to zero at 1.
const char* const ztPositionLengthTextureColorNoDerivatives_frag = R"(
precision lowp float;

varying vec4 v_color;
varying mediump vec2 v_texcoord;

void main() {
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";
