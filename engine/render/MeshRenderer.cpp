/*
 * Ties each renderer's mesh name to a looked-up mesh and keeps the list of enabled renderers a
 * frame walks. Reflect and SetMesh only mark the name stale; the next GetMesh runs Resolve.
 * OnEnabled records the list place, so leaving needs no search.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/scene/SceneObject.h"

namespace engine {

void MeshRenderer::Reflect(FieldVisitor& v) {
  m_meshStale = true;  // a load writes the name behind SetMesh's back
  Field(v, "mesh", m_mesh);
  Field(v, "materials", m_materials);
}

void MeshRenderer::SetMesh(std::string builtinName) {
  m_mesh = std::move(builtinName);
  m_meshStale = true;
}

void MeshRenderer::Resolve() const {
  m_meshStale = false;
  // A failed lookup counts as an answer too, so an unchanged bad name is not logged again.
  if (m_resolvedName == m_mesh && (m_resolved != nullptr || m_resolveFailed)) return;
  m_resolvedName = m_mesh;
  m_resolved = Mesh::Builtin(m_mesh);
  m_resolveFailed = m_resolved == nullptr;
  if (m_resolveFailed)
    Log::Error("MeshRenderer on " + Owner().Path() + ": no built-in mesh named \"" + m_mesh + "\"");
}

void MeshRenderer::OnEnabled() {
  auto& list = Enabled();
  m_listIndex = static_cast<int>(list.size());
  list.push_back(this);
}

void MeshRenderer::OnDisabled() {
  Unlist();
}

MeshRenderer::~MeshRenderer() {
  Unlist();
}

void MeshRenderer::Unlist() {
  if (m_listIndex < 0) return;
  auto& list = Enabled();
  const auto at = static_cast<std::size_t>(m_listIndex);
  if (at < list.size() && list[at] == this) {
    // The last entry fills the gap: when index 0 of three leaves, the third moves there and takes
    // index 0.
    list[at] = list.back();
    list[at]->m_listIndex = m_listIndex;
    list.pop_back();
  }
  m_listIndex = -1;
}

std::vector<MeshRenderer*>& MeshRenderer::Enabled() {
  // Never destroyed, so a renderer freed during static destruction can still leave it.
  static auto* list = new std::vector<MeshRenderer*>();
  return *list;
}

}  // namespace engine
