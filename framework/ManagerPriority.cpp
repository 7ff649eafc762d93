/*
 * Accepts priorities from 0 to 10, both included, and checks them in the initialiser because the
 * member is const.
 */
#include "framework/ManagerPriority.h"

#include <stdexcept>

namespace TovikFrameWork {
namespace {

std::int32_t CheckedPriority(std::int32_t priority) {
  if (priority < 0 || priority > 10) throw std::invalid_argument("优先级范围必须为0~10");
  return priority;
}

}  // namespace

ManagerPriority::ManagerPriority(std::int32_t value) : priority(CheckedPriority(value)) {}

}  // namespace TovikFrameWork
