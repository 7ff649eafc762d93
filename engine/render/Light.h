#pragma once

// The lighting of a scene: the directional light component and the scene's lighting settings.
#include "engine/render/DirectionalLight.h"
#include "engine/render/RenderSettings.h"
