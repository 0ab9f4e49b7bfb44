#pragma once
// GLSL ES 1.00 sources of the engine's built-in programs. ZTGLProgram puts a
// precision line and the built-in uniform header (ZT_MVPMatrix, ...) in front
// of each, so the sources use those uniforms without declaring them.
//
// Attributes: a_position (0), a_color (1), a_texCoord (2; a_texcoord in the
// length-texture-colour program). Fragment shaders work in low precision;
// colours travel in low precision, texture coordinates in medium.

// Colour × texture sample.
extern const char* const ztPositionTextureColor_vert;
extern const char* const ztPositionTextureColor_frag;
// Texture sample × colour, discarded where the sample's alpha <= ZT_AlphaValue.
extern const char* const ztPositionTextureColorAlphaTest_frag;
// Vertex colour only.
extern const char* const ztPositionColor_vert;
extern const char* const ztPositionColor_frag;
// Texture sample only.
extern const char* const ztPositionTexture_vert;
extern const char* const ztPositionTexture_frag;
// Texture sample × the uniform u_color.
extern const char* const ztPositionTexture_uColor_vert;
extern const char* const ztPositionTexture_uColor_frag;
// (colour.rgb, colour.a × the sample's alpha): alpha-only textures.
extern const char* const ztPositionTextureA8Color_vert;
extern const char* const ztPositionTextureA8Color_frag;
// The uniform u_color; point size from u_pointSize.
extern const char* const ztPosition_uColor_vert;
extern const char* const ztPosition_uColor_frag;
// The draw node's antialiased edges: the texture coordinates measure the
// distance from the shape's centre line; the colour is premultiplied in the
// vertex shader. The smooth edge needs GL_OES_standard_derivatives (fwidth);
// without it the edge is a hard step.
extern const char* const ztPositionLengthTextureColor_vert;
extern const char* const ztPositionLengthTextureColor_frag;
extern const char* const ztPositionLengthTextureColorNoDerivatives_frag;
