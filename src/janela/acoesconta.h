#pragma once
#include <QCoreApplication>
#include <QString>

class QActionGroup;
class QTimer;
class QToolBar;
class QToolButton;

namespace zarn {

class ClienteApi;
class JanelaPrincipal;

// Contrato: as ações da conta na barra "Principal" — o menu "Tema" (o tema
// fica gravado na conta), o botão do usuário (abre "Minha senha" nas
// Configurações) e "Sair" — e o fim da sessão: sair a pedido ou porque o
// servidor disse que a sessão expirou. Nos dois casos a consulta periódica
// da janela para e o token lembrado é esquecido antes de a janela fechar.
// A escolha do tema é aplicada pela janela (aplicarTemaPorNome), que só
// avisa daqui para marcar o menu e gravar na conta.
// Vive e morre com a janela; as ligações têm a janela como contexto.
class AcoesConta {
    Q_DECLARE_TR_FUNCTIONS(zarn::JanelaPrincipal)
public:
    AcoesConta(JanelaPrincipal& janela, ClienteApi* api, QTimer& consulta);

    // Acrescenta à barra, nesta ordem: "Tema", o usuário e "Sair".
    void acrescentarNaBarra(QToolBar* barra);

    // Pede o tema gravado na conta e o aplica se for outro que o da janela.
    void carregarTemaDaConta();
    // Marca no menu o tema da janela, sem disparar outra troca.
    void marcarTema(const QString& nome);
    void salvarTemaNaConta(const QString& nome);

    // Pergunta; se sim, encerra a sessão no servidor e fecha a janela.
    void sair();
    // Avisa numa caixa e fecha a janela, sem pedir nada ao servidor.
    void sessaoExpirada();

private:
    void mostrarStatus(const QString& texto, int ms);

    JanelaPrincipal& m_janela;
    ClienteApi* m_api;
    QTimer& m_consulta;
    QToolButton* m_botaoTema = nullptr;
    QActionGroup* m_grupoTemas = nullptr;
};

}
