#pragma once

// Names under which Vantro keeps its data folder, settings and credentials.
namespace app_info {
inline constexpr const char *kOrganization = "Vantro";
inline constexpr const char *kApplication = "Vantro";
} // namespace app_info
