// The "LaplacianPyramid" effect and the controls behind it: each control
// holds the parameters of one local-contrast variant, one pyramid and one
// level parameter set per level; change sinks keep the level values derived
// from the control's values.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "koeffects/effect_base.h"
#include "koeffects/laplacian_pyramid.h"

namespace Vu::Effects {

using Param = Ko::Handle<Ko::IProperty>;

class LaplacianPyramid_LocalContrast_Level {
public:
    LaplacianPyramid_LocalContrast_Level();
    PropertySet* Parameters() const noexcept { return m_set.Get(); }
    // Values loaded last win over the derived ones.
    void Load(Ko::IPropertySet* set);
    Param ContrastBoost, EdgeEnhance, NoiseRemoval, Smoothness;

private:
    Ko::Handle<PropertySet> m_set;
};

class LaplacianPyramid_LocalContrast_Control {
public:
    enum Variant { Fast = 0, Variance = 1, StdDev = 2 };
    explicit LaplacianPyramid_LocalContrast_Control(Variant variant);
    ~LaplacianPyramid_LocalContrast_Control();
    LaplacianPyramid_LocalContrast_Control(const LaplacianPyramid_LocalContrast_Control&) = delete;
    LaplacianPyramid_LocalContrast_Control& operator=(const LaplacianPyramid_LocalContrast_Control&) = delete;

    PropertySet* Parameters() const noexcept { return m_set.Get(); }
    uint32_t LevelCount() const noexcept { return static_cast<uint32_t>(m_levels.size()); }
    const LaplacianPyramid_LocalContrast_Level& Level(uint32_t index) const { return *m_levels.at(index); }
    void SetLevelCount(uint32_t n);
    void Load(Ko::IPropertySet* set);
    // Frees the pyramid's planes: a new pyramid of the same variant.
    void ResetPyramid();
    bool HasPlanes() const noexcept;
    // Kernel parameter and level count come from the owning effect.
    void Apply(const ko::imaging::plane_view& view, float sigma, uint32_t levels);
    // 0, E_BOUNDS (recorded) or 1 for an unknown name; the bitmap gets one reference.
    HRESULT LevelImage(uint32_t index, const char* name, Ko::Variant* out) const;

    enum Kind { NoiseLevelsKind, ContrastKind, EdgeKind, NoiseRemovalKind, SmoothnessKind };
    void OnChanged(Kind kind);

    Param NoiseLevels, ContrastBoost, ContrastBoostBias, EdgeEnhance, EdgeEnhanceBias, NoiseRemoval,
        NoiseRemovalBias, Smoothness, SmoothnessBias;

private:
    void Derive(uint32_t index, LaplacianPyramid_LocalContrast_Level& level, Kind kind) const;
    struct Pyramid;

    Variant m_variant;
    Ko::Handle<PropertySet> m_set;
    Param m_levelsProperty;
    std::vector<std::unique_ptr<LaplacianPyramid_LocalContrast_Level>> m_levels;
    std::unique_ptr<Pyramid> m_pyramid;
    std::vector<std::pair<Param, Ko::Handle<IUnknown>>> m_sinks;
};

class LaplacianPyramidAlgorithm final
    : public BitmapEffect<LaplacianPyramidAlgorithm, Ko::BitmapEffects::IPyramidAlgorithm,
                          Ko::BitmapEffects::ICompositeAlgorithm> {
public:
    LaplacianPyramidAlgorithm();
    ~LaplacianPyramidAlgorithm() override;

    HRESULT SetParameters(Ko::IPropertySet* parameters) override;
    void Process(ko::pixel_buffer& pixels) override;
    Ko::Handle<Ko::IBitmapEffect> CreateCopy() override { return {}; }

    UINT GetLevelCount() override;
    HRESULT GetLevel(UINT index, Ko::IPropertySet** out) override;

    LaplacianPyramid_LocalContrast_Control& Control(uint32_t index) { return *m_controls[index]; }
    uint32_t SelectedIndex() const noexcept { return m_selected; }

    void OnNumLevels();
    void OnAlgorithmType();

    Param AlgorithmParams, Sigma, NumLevels, AlgorithmType;

private:
    void Select(uint32_t index);

    std::unique_ptr<LaplacianPyramid_LocalContrast_Control> m_controls[3];
    uint32_t m_selected = 0;
    std::vector<std::pair<Param, Ko::Handle<IUnknown>>> m_sinks;
};

// Calls `changed` after every change of the property's value; the returned
// sink is unadvised with UnadviseAll.
Ko::Handle<IUnknown> AdviseChanged(const Param& property, std::function<void()> changed);
void UnadviseAll(std::vector<std::pair<Param, Ko::Handle<IUnknown>>>& sinks) noexcept;

}  // namespace Vu::Effects
