#pragma once
#include <QSignalBlocker>

class QTableWidget;

namespace zarn {

// Enche de uma vez as linhas novas de uma tabela, do começo dado até o fim:
// enquanto vive, o modelo fica calado (sem um aviso de mudança por célula,
// que com milhares de células custava mais que as próprias células); ao
// morrer, avisa uma vez só pelo bloco inteiro, e a vista repinta e remede.
// Só para células postas no bloco: trocar o texto de uma célula que já
// existia continua avisando célula por célula, fora daqui.
class EnchimentoEmBloco {
public:
    EnchimentoEmBloco(QTableWidget* tabela, int primeiraLinha);
    ~EnchimentoEmBloco();

    EnchimentoEmBloco(const EnchimentoEmBloco&) = delete;
    EnchimentoEmBloco& operator=(const EnchimentoEmBloco&) = delete;

private:
    QTableWidget* m_tabela;
    int m_primeira;
    QSignalBlocker m_calado;
};

}
