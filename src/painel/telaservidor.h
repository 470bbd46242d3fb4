#pragma once
#include <QJsonObject>
#include <QList>
#include <QWidget>

#include "nucleo/tema.h"
#include "painel/tabelasservidor.h"

class QLabel;
class QTimer;
class QVBoxLayout;

namespace zarn {

class AcessoServidor;
class CartaoServidor;
class ClienteApi;

// A tela do próprio servidor de monitoramento: o resumo da máquina, os
// cartões de CPU, memória e discos, as tabelas de detalhe, o cadastro com a
// credencial de root e o reinício e desligamento.
//
// Pergunta "/app/servidor.php" ao aparecer e a cada 10 s enquanto está à
// vista; escondida, não pergunta nada. Cada resposta refaz todas as seções
// (aplicar). As consultas podem se sobrepor (o limite do pedido é maior que o
// intervalo): uma resposta mais velha que a já mostrada é descartada.
// Resultados para a barra de status saem por aviso().
class TelaServidor : public QWidget {
    Q_OBJECT
public:
    explicit TelaServidor(ClienteApi* api, QWidget* parent = nullptr);

    void definirTema(const Tema& tema);
    // Uma consulta ao servidor.
    void atualizar();
    // Preenche todas as seções com o objeto "painel" de uma resposta.
    void aplicar(const QJsonObject& painel);

    static constexpr int INTERVALO_MS = 10000;

signals:
    void aviso(QString texto);

protected:
    void showEvent(QShowEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;

private:
    void montarTopo(QVBoxLayout* pagina);
    void aplicarCartoes(const QJsonObject& dados);
    // A resposta do pedido n vale só se nenhuma mais nova já foi mostrada.
    void aplicarResposta(quint64 pedido, const QJsonObject& painel);

    ClienteApi* m_api;
    Tema m_tema;
    QTimer* m_temporizador;
    quint64 m_pedidos = 0;
    quint64 m_aplicado = 0;
    // Algum painel já foi posto na tela (a falha depois dele não o apaga).
    bool m_comDados = false;

    QLabel* m_resumo = nullptr;
    QLabel* m_avisoLimitado = nullptr;
    CartaoServidor* m_cartaoCpu = nullptr;
    CartaoServidor* m_cartaoMemoria = nullptr;
    QWidget* m_gradeCartoes = nullptr;
    QList<CartaoServidor*> m_cartoesDisco;
    TabelasServidor m_tabelas;
    AcessoServidor* m_acesso = nullptr;
};

}
