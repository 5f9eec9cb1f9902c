#include "save/GameSaveData.h"

#include "data/ConfigDataManager.h"

namespace kestrix {

void GameSaveData::InitData() {
    *this = GameSaveData{};
    if (const ConfigFighter* fighters = ConfigDataManager::configFighter()) {
        for (const auto& f : fighters->records) {
            if (f.price_type == CurrencyType::ZENIE && f.unlock_price == 0) unlockCharacter.push_back(f.name);
        }
    }
}

int32_t GameSaveData::lastHeroChoose() const {
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    int count = fighters != nullptr ? static_cast<int>(fighters->records.size()) : 0;
    if (lastHeroChooseStored < 0 || lastHeroChooseStored >= count) return 0;
    return lastHeroChooseStored;
}

}  // namespace kestrix
