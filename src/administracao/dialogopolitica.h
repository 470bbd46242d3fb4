#pragma once
#include <QDialog>
#include <QJsonObject>

#include "nucleo/tema.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace zarn {

// O diálogo de uma política da IA: em que dispositivo (ou em todos), se que
// condição passa de que limiar, então que ação (com destino de ping quando a
// ação pede). Condições e ações vêm do servidor nos catálogos; o diálogo não
// conhece nenhuma pelo nome. Não fala com o servidor: "Salvar" emite o corpo
// e espera quem abriu dizer o resultado (concluir ou mostrarErro), para uma
// gravação recusada não perder o que foi digitado. O corpo de uma edição
// sempre leva o "codigo" dela; uma política que veio sem código não se salva,
// para uma edição nunca virar política nova.
class DialogoPolitica : public QDialog {
    Q_OBJECT
public:
    DialogoPolitica(const QJsonObject& politica, const QJsonObject& catalogos, const Tema& tema,
                    QWidget* parent = nullptr);

    // O corpo da gravação a partir dos campos de agora.
    QJsonObject corpo() const;
    // Gravação recusada: mostra o erro e devolve o botão.
    void mostrarErro(const QString& texto);

    QComboBox* escolhaDispositivo = nullptr;
    QComboBox* escolhaCondicao = nullptr;
    QSpinBox* campoLimiar = nullptr;
    QLabel* rotuloUnidade = nullptr;
    QComboBox* escolhaAcao = nullptr;
    QLineEdit* campoParametro = nullptr;
    QCheckBox* caixaAtiva = nullptr;
    QLabel* rotuloErro = nullptr;
    QDialogButtonBox* botoes = nullptr;

signals:
    void salvar(QJsonObject corpo);

private:
    void ajustar();

    QJsonObject m_catalogos;
    bool m_nova = true;
    // O código da política editada; menor que 1 quando ela veio sem um.
    int m_codigo = 0;
    QLabel* m_rotuloParametro = nullptr;
};

}
