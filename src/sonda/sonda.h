#pragma once
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QStringList>
#include <QTimer>

class QMessageBox;
class QWidget;

namespace zarn {

class ClienteApi;
class JanelaPrincipal;
class TelaMapa;

// Sonda de testes: só existe no programa compilado com TAVRIN_SONDA e só age
// quando TAVRIN_SONDA_DIARIO aponta um arquivo. Anota no diário cada texto da
// barra de status, cada falha do cliente e cada caixa de mensagem (que ela
// também responde, para o programa nunca ficar parado numa caixa), e roda o
// roteiro de TAVRIN_SONDA_ROTEIRO sobre a tela do mapa da janela principal.
//
// Roteiro: uma ação por linha, "<ms> <ação> [argumentos]", com ms contado de
// quando a janela principal aparece; "#" começa um comentário. Ações:
//   aba-mapa                      põe a aba do mapa na frente
//   rede <i>                      escolhe a entrada i do seletor de redes
//   zoom <passos> <fx> <fy>       roda a roda do mouse no ponto (fx, fy) da tela, de 0 a 1
//   arrastar <fx1> <fy1> <fx2> <fy2>  arrasta a vista com o botão do meio
//   clicar <n>                    clica no n-ésimo nó da vista (módulo a quantidade)
//   mover <n> <dx> <dy>           arrasta o n-ésimo dispositivo da vista dx, dy pixels
//   enquadrar                     enquadra a vista
//   atualizar                     aciona "Atualizar agora"
//   fechar                        fecha a janela principal
//
// Diário: uma linha por evento, "<ms>\t<tipo>\t<texto>", com ms desde a
// instalação e as quebras de linha do texto trocadas por "\n".
class Sonda : public QObject {
    Q_OBJECT
public:
    // Instala a sonda quando as variáveis de ambiente pedem; senão não faz nada.
    static void instalarSePedida(ClienteApi* api);

private:
    struct Acao {
        qint64 ms = 0;
        QStringList partes;
    };

    Sonda(ClienteApi* api, const QString& diario, const QString& roteiro);

    void anotar(const QString& tipo, const QString& texto);
    void varrer();
    void verCaixa(QMessageBox* caixa);
    void prenderJanela(JanelaPrincipal* janela);
    void executar(const Acao& acao);
    QList<QPointF> centrosNaVista(TelaMapa* tela, bool soDispositivos, QStringList* chaves) const;

    QFile m_diario;
    QElapsedTimer m_relogio;
    QTimer m_varredura;
    QList<Acao> m_roteiro;
    int m_proxima = 0;
    qint64 m_inicio = -1;
    bool m_encerrada = false;
    QPointer<JanelaPrincipal> m_janela;
    QList<QPointer<QWidget>> m_janelasVistas;
};

}
