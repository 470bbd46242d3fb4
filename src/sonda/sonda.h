#pragma once
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QStringList>
#include <QTimer>

class QDialog;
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
//   aba <título>                  põe na frente a aba de título <título> (sem o "&")
//   subaba <i>                    põe na frente a i-ésima página (módulo a quantidade)
//                                 das abas de dentro da aba da frente
//   linha <i>                     escolhe a linha i (módulo) da primeira lista visível da aba da frente
//   botao <texto>                 clica no botão visível e habilitado da aba da frente cujo
//                                 texto começa por <texto> ("Novo", "Editar"…)
//   ficha <n>                     abre a ficha do n-ésimo dispositivo do mapa (módulo)
//   ficha-aba <i>                 põe na frente a aba i (módulo) da última ficha aberta
//   ficha-fechar                  fecha as fichas abertas
// Ação cujo alvo não está lá anota o motivo entre parênteses e o roteiro segue.
//
// Formulários (FormularioGenerico): a sonda os responde como um operador
// apressado: não preenche nada, confirma, anota o que o formulário mostrou
// ("formulario") e cada texto da linha de erro ("formulario-erro"); se ele
// seguir aberto uns segundos depois, cancela. Outros diálogos modais são
// recusados. Com TAVRIN_SONDA_ENTRAR="usuario:senha", a sonda também
// preenche e confirma a tela de entrada (para quem roda sem cofre de senhas).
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
    void verDialogo(QDialog* dialogo);
    void responderFormulario(QDialog* formulario, int vez);
    QWidget* paginaDaFrente() const;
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
    QPointer<QWidget> m_ultimaFicha;
    QString m_entrar; // "usuario:senha" para a tela de entrada, ou vazio
};

}
