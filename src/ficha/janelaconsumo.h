#pragma once
#include <QDialog>
#include <QJsonObject>

#include "nucleo/enlace.h"
#include "nucleo/tema.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace zarn {

class ClienteApi;
class GraficoSerie;

// O consumo de um enlace monitorado numa janela própria: entrada e saída num
// gráfico de duas curvas e o resumo (total, média, pico, amostras) de um dos
// quatro períodos fixos ou de um intervalo de datas de até 366 dias. Abre
// pedindo as últimas 8 h. Só a resposta do pedido mais recente chega ao
// gráfico e ao resumo, seja qual for a ordem de chegada. A janela se apaga ao
// fechar; pedidos em voo morrem com ela.
class JanelaConsumo : public QDialog {
    Q_OBJECT
public:
    static constexpr int MAX_DIAS_INTERVALO = 366;

    JanelaConsumo(ClienteApi* api, const Enlace& enlace, const QString& titulo, const Tema& tema,
                  QWidget* parent = nullptr);

    void definirTema(const Tema& tema);
    int codigoEnlace() const { return m_conexao; }

    // Bytes como texto em potências de 1000 ("1.2 MB"), sem sinal, ponto decimal sempre.
    static QString humanoBytes(double bytes);

private slots:
    void recarregar();
    void aplicarPeriodo();

private:
    void montar(const QString& titulo);
    // O resumo acima do gráfico; esperando, na cor neutra.
    void mostrarResumo(const QString& texto, bool esperando = false);
    void aoReceber(const QJsonObject& resposta);

    ClienteApi* m_api;
    int m_conexao;
    Tema m_tema;
    QLabel* m_rotuloResumo = nullptr;
    QComboBox* m_comboPeriodo = nullptr;
    QDateEdit* m_dataDe = nullptr;
    QDateEdit* m_dataAte = nullptr;
    QPushButton* m_botaoAplicar = nullptr;
    QPushButton* m_botaoAtualizar = nullptr;
    GraficoSerie* m_grafico = nullptr;
    QLabel* m_rotuloNota = nullptr;
    bool m_usarIntervalo = false;
    int m_geracao = 0;
};

}
